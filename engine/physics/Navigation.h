#pragma once
// Navigation: a navigation mesh baked (Recast) from the static, solid colliders of the physics
// world, and Detour's crowd moving the NavMeshAgents over it.
//
// When a scene loads the mesh is baked over a few frames (BakeAsync's handle reports progress);
// tests and tools can BakeNow. Agents that wake before the mesh exists join the crowd when it is
// ready. The crowd moves after LateUpdate, once a frame, by the frame's time.
//
//   rt.AddModule<eng::PhysicsWorld>(rt);
//   rt.AddModule<eng::Navigation>(rt);     // after the physics world

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/PhysicsTypes.h"
#include "engine/runtime/Module.h"

namespace eng {

class NavMeshAgent;
class Runtime;
namespace nav_detail {
struct NavImpl;
struct BakeJob;
}

struct NavMeshSettings {
  float CellSize = 0.2f;
  float CellHeight = 0.1f;
  float AgentHeight = 2.0f;
  float AgentRadius = 0.4f;
  float AgentMaxClimb = 0.4f;
  float AgentMaxSlope = 45.0f;
  int MaxAgents = 512;
  int LayerMask = kAllLayers;      // which colliders' layers the mesh is baked from
  bool BakeOnSceneLoad = true;
  int TrianglesPerFrame = 20000;   // the share of a large scene rasterised each frame
};

// A bake in progress: progress in [0, 1], done when the mesh is in use (or the bake failed).
class NavBake {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }

 private:
  friend class Navigation;
  float progress_ = 0.0f;
  bool done_ = false;
  bool failed_ = false;
  std::string error_;
};

class Navigation final : public Module {
 public:
  explicit Navigation(Runtime& rt, NavMeshSettings settings = {});
  ~Navigation() override;
  Navigation(const Navigation&) = delete;
  Navigation& operator=(const Navigation&) = delete;

  void BeginFrame() override;
  void LateFrame() override;
  void SceneLoaded() override;

  // Starts a bake from the current static colliders; a bake already running is dropped.
  std::shared_ptr<NavBake> BakeAsync();
  bool BakeNow(std::string* error = nullptr);
  bool HasNavMesh() const;
  int PolygonCount() const;
  const NavMeshSettings& settings() const { return settings_; }

  // The nearest point on the mesh within maxDistance; false when there is none.
  bool SamplePosition(const glm::vec3& point, float maxDistance, glm::vec3& out) const;
  // The corners of the shortest path; false when either end is off the mesh or no path joins them.
  bool CalculatePath(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners) const;

  // Moves every agent by dt (LateFrame does this with the frame's time).
  void UpdateAgents(float dt);
  size_t AgentCount() const;

  // Used by NavMeshAgent.
  void Add(NavMeshAgent& a);
  void Remove(NavMeshAgent& a);
  bool RequestDestination(NavMeshAgent& a);
  // Whether the crowd still carries the agent's standing request: walking to its destination, or
  // at rest there within its stopping distance. Asking again for the same goal changes nothing then.
  bool HoldsRequest(const NavMeshAgent& a) const;
  void StopAgent(NavMeshAgent& a);
  bool Warp(NavMeshAgent& a, const glm::vec3& position);
  float RemainingDistance(const NavMeshAgent& a) const;
  glm::vec3 AgentVelocity(const NavMeshAgent& a) const;
  bool AgentOnMesh(const NavMeshAgent& a) const;

 private:
  bool AdvanceBake();
  void FinishBake();
  void PlaceAgents();

  Runtime& rt_;
  NavMeshSettings settings_;
  std::unique_ptr<nav_detail::NavImpl> impl_;
  std::unique_ptr<nav_detail::BakeJob> job_;
  std::shared_ptr<NavBake> handle_;
};

}  // namespace eng
