#pragma once
// Internal to the physics module: a Recast bake cut into stages so a large scene bakes over
// several frames, and the Detour objects it produces.

#include <memory>
#include <string>
#include <vector>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>
#include <glm/glm.hpp>

#include "engine/physics/Navigation.h"

namespace eng::nav_detail {

struct NavImpl {
  ~NavImpl();
  void Reset();  // drops the mesh, query and crowd (not the agent list)
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  int polygons = 0;
  std::vector<NavMeshAgent*> agents;  // enabled agents, in joining order
};

struct BakeJob {
  BakeJob(const NavMeshSettings& s, std::vector<glm::vec3> verts, std::vector<int> tris);
  ~BakeJob();
  // Runs the next stage; false on failure (error says why). Done when finished() is true.
  bool Step();
  bool finished() const { return stage_ == kDone; }
  float progress() const;
  // Hands the finished mesh over (mesh and query; the crowd is made by the module).
  bool TakeResult(NavImpl& into);

  std::string error;

 private:
  enum Stage { kSetup, kRasterise, kFilter, kRegions, kPolygons, kDone };
  bool Setup();
  bool Filter();
  bool Regions();
  bool Polygons();

  NavMeshSettings settings_;
  std::vector<glm::vec3> verts_;
  std::vector<int> tris_;
  std::vector<unsigned char> areas_;
  size_t rasterised_ = 0;
  Stage stage_ = kSetup;
  rcContext ctx_{false};
  rcConfig cfg_{};
  rcHeightfield* solid_ = nullptr;
  rcCompactHeightfield* chf_ = nullptr;
  rcContourSet* cset_ = nullptr;
  rcPolyMesh* pmesh_ = nullptr;
  rcPolyMeshDetail* dmesh_ = nullptr;
  unsigned char* navData_ = nullptr;
  int navDataSize_ = 0;
};

}  // namespace eng::nav_detail
