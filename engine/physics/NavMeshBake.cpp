// The bake, stage by stage, as Recast's own pipeline runs it: rasterise, filter, regions,
// contours, polygons, detail, then Detour's mesh data.
#include "engine/physics/NavMeshBake.h"

#include <DetourNavMeshBuilder.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng::nav_detail {

NavImpl::~NavImpl() { Reset(); }

void NavImpl::Reset() {
  // The crowd and the query point into the mesh, so they go first. Detour's free functions accept
  // null, and clearing the pointers lets the destructor run after an earlier Reset without freeing
  // twice.
  dtFreeCrowd(crowd);
  dtFreeNavMeshQuery(query);
  dtFreeNavMesh(mesh);
  crowd = nullptr;
  query = nullptr;
  mesh = nullptr;
  polygons = 0;
}

BakeJob::BakeJob(const NavMeshSettings& s, std::vector<glm::vec3> verts, std::vector<int> tris)
    : settings_(s), verts_(std::move(verts)), tris_(std::move(tris)) {}

// A job may be dropped at any stage. Filter and TakeResult clear the pointers they free or hand
// over, so nothing is freed twice here.
BakeJob::~BakeJob() {
  rcFreeHeightField(solid_);
  rcFreeCompactHeightfield(chf_);
  rcFreeContourSet(cset_);
  rcFreePolyMesh(pmesh_);
  rcFreePolyMeshDetail(dmesh_);
  dtFree(navData_);
}

float BakeJob::progress() const {
  switch (stage_) {
    case kSetup: return 0.0f;
    case kRasterise: {
      const size_t total = std::max<size_t>(tris_.size() / 3, 1);
      // Rasterising fills the span from 0.05 to 0.65: 5000 of 10000 triangles gives 0.05 + 0.6 *
      // 0.5 = 0.35. The floor of 1 on the total avoids dividing by zero.
      return 0.05f + 0.6f * static_cast<float>(rasterised_) / static_cast<float>(total);
    }
    case kFilter: return 0.65f;
    case kRegions: return 0.75f;
    case kPolygons: return 0.9f;
    case kDone: return 1.0f;
  }
  return 0.0f;
}

// Does one stage per call, or one batch of triangles while rasterising, so the caller can spread a
// bake over frames. The stage advances only on success; a failed stage returns false with the
// reason in error. Once done, further calls change nothing.
bool BakeJob::Step() {
  switch (stage_) {
    case kSetup:
      if (!Setup()) return false;
      stage_ = kRasterise;
      return true;
    case kRasterise: {
      const size_t total = tris_.size() / 3;
      // At least one triangle is taken even if the setting is 0 or negative, or the stage would
      // never end. With 2500 triangles and 1000 per frame the batches are 1000, 1000 and 500.
      const size_t n = std::min<size_t>(std::max(settings_.TrianglesPerFrame, 1), total - rasterised_);
      if (!rcRasterizeTriangles(&ctx_, &verts_[0].x, static_cast<int>(verts_.size()), tris_.data() + rasterised_ * 3,
                                areas_.data() + rasterised_, static_cast<int>(n), *solid_, cfg_.walkableClimb)) {
        error = "rasterising the scene failed";
        return false;
      }
      rasterised_ += n;
      if (rasterised_ >= total) stage_ = kFilter;
      return true;
    }
    case kFilter:
      if (!Filter()) return false;
      stage_ = kRegions;
      return true;
    case kRegions:
      if (!Regions()) return false;
      stage_ = kPolygons;
      return true;
    case kPolygons:
      if (!Polygons()) return false;
      stage_ = kDone;
      return true;
    case kDone:
      return true;
  }
  return false;
}

bool BakeJob::Setup() {
  const NavMeshSettings& s = settings_;
  const float values[] = {s.CellSize, s.CellHeight, s.AgentHeight, s.AgentRadius, s.AgentMaxClimb, s.AgentMaxSlope};
  for (float v : values) {
    if (!std::isfinite(v) || v < 0.0f) {
      error = "navigation settings must be finite and not negative";
      return false;
    }
  }
  if (s.CellSize < 0.01f || s.CellHeight < 0.01f) {
    error = "cell size and height must be at least 0.01";
    return false;
  }
  if (tris_.empty() || verts_.empty()) {
    error = "the scene has no static colliders to walk on";
    return false;
  }
  // One infinite or NaN vertex would spoil the bounds and the grid size computed from them.
  for (const auto& v : verts_) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
      error = "a static collider has a vertex that is not a finite number";
      return false;
    }
  }
  std::memset(&cfg_, 0, sizeof(cfg_));
  cfg_.cs = s.CellSize;
  cfg_.ch = s.CellHeight;
  cfg_.walkableSlopeAngle = s.AgentMaxSlope;
  // Recast wants these in cells. Height and radius round up and climb rounds down, so rounding
  // never lets the agent through a tighter gap or up a higher step. With cells 0.2 high, a height
  // of 1.9 becomes 10 and a climb of 0.5 becomes 2.
  cfg_.walkableHeight = static_cast<int>(std::ceil(s.AgentHeight / cfg_.ch));
  cfg_.walkableClimb = static_cast<int>(std::floor(s.AgentMaxClimb / cfg_.ch));
  cfg_.walkableRadius = static_cast<int>(std::ceil(s.AgentRadius / cfg_.cs));
  // Twelve world units, in cells: 48 at a cell size of 0.25.
  cfg_.maxEdgeLen = static_cast<int>(12.0f / cfg_.cs);
  cfg_.maxSimplificationError = 1.3f;
  // Areas count cells: isolated regions below 64 are dropped, and those below 400 are merged into
  // a neighbour where possible.
  cfg_.minRegionArea = 8 * 8;
  cfg_.mergeRegionArea = 20 * 20;
  cfg_.maxVertsPerPoly = 6;
  cfg_.detailSampleDist = 6.0f * cfg_.cs;
  cfg_.detailSampleMaxError = 1.0f * cfg_.ch;
  rcCalcBounds(&verts_[0].x, static_cast<int>(verts_.size()), cfg_.bmin, cfg_.bmax);
  rcCalcGridSize(cfg_.bmin, cfg_.bmax, cfg_.cs, &cfg_.width, &cfg_.height);
  // Colliders squashed to a line or a point (a scale of 0) span no cell; Recast would write past
  // an empty height field.
  if (cfg_.width < 1 || cfg_.height < 1) {
    error = "the static colliders cover no ground (no width or no depth)";
    return false;
  }
  // One tile: past this the scene needs a coarser cell (or tiles, which we do not bake yet).
  if (static_cast<long long>(cfg_.width) * cfg_.height > 4096LL * 4096LL) {
    error = "the scene is too large for one navigation tile at this cell size";
    return false;
  }
  solid_ = rcAllocHeightfield();
  if (!solid_ || !rcCreateHeightfield(&ctx_, *solid_, cfg_.width, cfg_.height, cfg_.bmin, cfg_.bmax, cfg_.cs, cfg_.ch)) {
    error = "could not make the height field";
    return false;
  }
  // Walkable by the slope alone, whichever way a triangle is wound: scene meshes come both ways.
  const float minUp = std::cos(glm::radians(s.AgentMaxSlope));
  // One entry per triangle, unwalkable until the slope test passes; Step hands these to the
  // rasteriser alongside the indices.
  areas_.assign(tris_.size() / 3, RC_NULL_AREA);
  for (size_t t = 0; t < areas_.size(); ++t) {
    const glm::vec3& a = verts_[tris_[t * 3]];
    const glm::vec3 n = glm::cross(verts_[tris_[t * 3 + 1]] - a, verts_[tris_[t * 3 + 2]] - a);
    const float len = glm::length(n);
    // The upward share of the unit normal is the cosine of the slope. At a 45 degree limit minUp
    // is about 0.707: a 30 degree ramp gives 0.866 and passes, a 60 degree one gives 0.5 and does
    // not. Triangles with almost no area have no usable normal and stay unwalkable.
    if (len > 1e-12f && std::fabs(n.y) / len >= minUp) areas_[t] = RC_WALKABLE_AREA;
  }
  return true;
}

bool BakeJob::Filter() {
  // The order matters: the first filter makes low obstacles walkable, and the next two then take
  // away ledges and spans with too little headroom, including ones just added.
  rcFilterLowHangingWalkableObstacles(&ctx_, cfg_.walkableClimb, *solid_);
  rcFilterLedgeSpans(&ctx_, cfg_.walkableHeight, cfg_.walkableClimb, *solid_);
  rcFilterWalkableLowHeightSpans(&ctx_, cfg_.walkableHeight, *solid_);
  chf_ = rcAllocCompactHeightfield();
  if (!chf_ || !rcBuildCompactHeightfield(&ctx_, cfg_.walkableHeight, cfg_.walkableClimb, *solid_, *chf_)) {
    error = "could not compact the height field";
    return false;
  }
  // The later stages read only the compact field, so the larger one is released early.
  rcFreeHeightField(solid_);
  solid_ = nullptr;
  // Pulls the walkable area back from walls and drops by the agent's radius, so that paths can
  // treat the agent as a point.
  if (!rcErodeWalkableArea(&ctx_, cfg_.walkableRadius, *chf_)) {
    error = "could not erode the walkable area";
    return false;
  }
  return true;
}

bool BakeJob::Regions() {
  // The regions grow from the distance field, so it must be built first. The border size is 0
  // because there is a single tile with no neighbours to overlap.
  if (!rcBuildDistanceField(&ctx_, *chf_) ||
      !rcBuildRegions(&ctx_, *chf_, 0, cfg_.minRegionArea, cfg_.mergeRegionArea)) {
    error = "could not build regions";
    return false;
  }
  return true;
}

bool BakeJob::Polygons() {
  cset_ = rcAllocContourSet();
  pmesh_ = rcAllocPolyMesh();
  dmesh_ = rcAllocPolyMeshDetail();
  if (!cset_ || !rcBuildContours(&ctx_, *chf_, cfg_.maxSimplificationError, cfg_.maxEdgeLen, *cset_)) {
    error = "could not trace contours";
    return false;
  }
  if (!pmesh_ || !rcBuildPolyMesh(&ctx_, *cset_, cfg_.maxVertsPerPoly, *pmesh_)) {
    error = "could not build polygons";
    return false;
  }
  if (!dmesh_ || !rcBuildPolyMeshDetail(&ctx_, *pmesh_, *chf_, cfg_.detailSampleDist, cfg_.detailSampleMaxError, *dmesh_)) {
    error = "could not build the detail mesh";
    return false;
  }
  // Caught before Detour, which refuses an empty mesh and would have it reported as too many
  // vertices.
  if (pmesh_->npolys == 0) {
    error = "nothing in the scene is walkable";
    return false;
  }
  for (int i = 0; i < pmesh_->npolys; ++i) {
    // Detour's default query filter skips polygons whose flags are 0, so without this no path
    // would be found.
    if (pmesh_->areas[i] == RC_WALKABLE_AREA) pmesh_->flags[i] = 1;
  }
  dtNavMeshCreateParams p;
  // Zeroing leaves the optional inputs, such as off-mesh links, empty.
  std::memset(&p, 0, sizeof(p));
  p.verts = pmesh_->verts;
  p.vertCount = pmesh_->nverts;
  p.polys = pmesh_->polys;
  p.polyAreas = pmesh_->areas;
  p.polyFlags = pmesh_->flags;
  p.polyCount = pmesh_->npolys;
  p.nvp = pmesh_->nvp;
  p.detailMeshes = dmesh_->meshes;
  p.detailVerts = dmesh_->verts;
  p.detailVertsCount = dmesh_->nverts;
  p.detailTris = dmesh_->tris;
  p.detailTriCount = dmesh_->ntris;
  // Detour takes these in world units, unlike the cell counts of the same names in cfg_.
  p.walkableHeight = settings_.AgentHeight;
  p.walkableRadius = settings_.AgentRadius;
  p.walkableClimb = settings_.AgentMaxClimb;
  rcVcopy(p.bmin, pmesh_->bmin);
  rcVcopy(p.bmax, pmesh_->bmax);
  p.cs = cfg_.cs;
  p.ch = cfg_.ch;
  p.buildBvTree = true;
  if (!dtCreateNavMeshData(&p, &navData_, &navDataSize_)) {
    error = "Detour refused the mesh data (too many vertices for one tile?)";
    return false;
  }
  return true;
}

// Hands over a result once: the data moves into the mesh, so a second call finds none and returns
// false.
bool BakeJob::TakeResult(NavImpl& into) {
  if (!finished() || !navData_) {
    if (error.empty()) error = "the bake has not finished";
    return false;
  }
  dtNavMesh* mesh = dtAllocNavMesh();
  // The flag makes the mesh free the data when it is destroyed. Until init succeeds the job still
  // owns it, so navData_ is cleared only afterwards.
  if (!mesh || dtStatusFailed(mesh->init(navData_, navDataSize_, DT_TILE_FREE_DATA))) {
    dtFreeNavMesh(mesh);
    error = "Detour could not load the mesh";
    return false;
  }
  navData_ = nullptr;  // the mesh owns it now
  dtNavMeshQuery* query = dtAllocNavMeshQuery();
  if (!query || dtStatusFailed(query->init(mesh, 2048))) {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    error = "Detour could not make a mesh query";
    return false;
  }
  // The old navigation is dropped only when both new parts are ready, so a failure leaves it
  // working. Reset also frees the crowd, which must be made anew for this mesh.
  into.Reset();
  into.mesh = mesh;
  into.query = query;
  into.polygons = pmesh_->npolys;
  return true;
}

}  // namespace eng::nav_detail
