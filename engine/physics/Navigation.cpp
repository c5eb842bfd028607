// The navigation module: bakes on scene load, keeps Detour's crowd in step with the agents and
// writes the agents' positions back to their objects.
#include "engine/physics/Navigation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/NavMeshAgent.h"
#include "engine/physics/NavMeshBake.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/runtime/Runtime.h"

namespace eng {

using namespace nav_detail;

namespace {

// How far from a point the mesh is searched for it (half extents).
constexpr float kSearchExtents[3] = {2.0f, 4.0f, 2.0f};
// Largest gap between an agent's transform and the position last written to it that still counts
// as the crowd's own placement. UpdateAgents overwrites smaller hand moves with the crowd's
// position; larger ones make the agent rejoin the crowd.
constexpr float kTeleportDistance = 0.01f;

// Non-finite inputs get a fallback and finite ones only a lower bound: a Radius of NaN becomes
// 0.5, a Radius of -1 becomes 0.01, and a Radius of 50 passes unchanged.
dtCrowdAgentParams ParamsOf(const NavMeshAgent& a) {
  dtCrowdAgentParams p{};
  auto safe = [](float v, float lo, float fallback) { return std::isfinite(v) ? std::max(v, lo) : fallback; };
  p.radius = safe(a.Radius, 0.01f, 0.5f);
  p.height = safe(a.Height, 0.01f, 2.0f);
  p.maxAcceleration = safe(a.Acceleration, 0.0f, 8.0f);
  p.maxSpeed = safe(a.Speed, 0.0f, 3.5f);
  // Both ranges grow with the agent: a radius of 0.5 looks 6 units around for neighbours and
  // optimises the path over 15.
  p.collisionQueryRange = p.radius * 12.0f;
  p.pathOptimizationRange = p.radius * 30.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  p.obstacleAvoidanceType = 3;
  // Detour has no priorities; agents that should give way push apart harder instead.
  const int priority = std::clamp(a.AvoidancePriority, 0, 99);
  // Maps priority 0 to a weight of 0.5, 50 to about 1.76 and 99 to 3.0, so a higher number gives
  // way more.
  p.separationWeight = 0.5f + 2.5f * static_cast<float>(priority) / 99.0f;
  return p;
}

// Compares just the fields that can differ between two results of ParamsOf. The ranges follow from
// the radius and the flags are constant; a new setting that varies per agent has to be added here
// too, or UpdateAgents won't pass its changes on.
bool SameParams(const dtCrowdAgentParams& a, const dtCrowdAgentParams& b) {
  return a.radius == b.radius && a.height == b.height && a.maxAcceleration == b.maxAcceleration &&
         a.maxSpeed == b.maxSpeed && a.separationWeight == b.separationWeight;
}

float Distance(const float* a, const float* b) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// impl_ exists from the start, with null Detour pointers, so the other methods test its members
// and not impl_ itself. job_ and handle_ stay empty until the first bake.
Navigation::Navigation(Runtime& rt, NavMeshSettings settings)
    : rt_(rt), settings_(settings), impl_(std::make_unique<NavImpl>()) {}

// The agents aren't owned here and may live longer, so their back pointers are cleared; they would
// otherwise point at a destroyed module.
Navigation::~Navigation() {
  for (NavMeshAgent* a : impl_->agents) {
    a->nav_ = nullptr;
    a->crowdIndex_ = -1;
  }
}

// Without a PhysicsWorld the ground check is passed over and BakeAsync is left to report the
// failure.
void Navigation::SceneLoaded() {
  if (!settings_.BakeOnSceneLoad) return;
  // A scene with no ground at all (a menu, a start screen) has nothing to walk: no bake, no warning.
  if (PhysicsWorld* world = rt_.GetModule<PhysicsWorld>(); world && world->StaticGeometry(settings_.LayerMask).indices.empty()) {
    rt_.log().Debug("navigation: the scene has no ground to bake");
    return;
  }
  BakeAsync();
}

void Navigation::BeginFrame() {
  if (job_) AdvanceBake();
}

void Navigation::LateFrame() { UpdateAgents(rt_.time().deltaTime); }

// Only prepares the job: the first stage runs in the next BeginFrame, or at once under BakeNow. A
// mesh already in use keeps serving queries and agents until FinishBake.
std::shared_ptr<NavBake> Navigation::BakeAsync() {
  // A caller may still hold the old handle. From here on only the new one is updated, so the old
  // one must be closed now or its holder would wait forever.
  if (handle_ && !handle_->done_) {
    handle_->failed_ = true;
    handle_->done_ = true;
    handle_->error_ = "replaced by a newer bake";
  }
  handle_ = std::make_shared<NavBake>();
  PhysicsWorld* world = rt_.GetModule<PhysicsWorld>();
  if (!world) {
    handle_->failed_ = handle_->done_ = true;
    handle_->error_ = "the device has no PhysicsWorld to bake from";
    rt_.log().Warning("navigation: bake failed: " + handle_->error_);
    // An older job may still be running; left alone, it would go on and report its outcome through
    // the new handle.
    job_.reset();
    return handle_;
  }
  WorldTriangles geometry = world->StaticGeometry(settings_.LayerMask);
  // The job takes over the triangles gathered here and works from them in all its stages.
  // Assigning it also destroys a job that was still running.
  job_ = std::make_unique<BakeJob>(settings_, std::move(geometry.vertices), std::move(geometry.indices));
  return handle_;
}

// Needs a job in job_. False means a stage failed; after the last stage it returns true with job_
// already emptied by FinishBake, even if that failed, so success must be read from the handle.
bool Navigation::AdvanceBake() {
  // Rasterising takes one share of the triangles per frame; the other stages are one frame each.
  if (!job_->Step()) {
    handle_->failed_ = handle_->done_ = true;
    handle_->error_ = job_->error;
    rt_.log().Warning("navigation: bake failed: " + job_->error);
    job_.reset();
    return false;
  }
  handle_->progress_ = job_->progress();
  if (job_->finished()) FinishBake();
  return true;
}

void Navigation::FinishBake() {
  // Taking the job out of job_ first leaves it empty on every return path, which stops both
  // BeginFrame and BakeNow's loop.
  std::unique_ptr<BakeJob> job = std::move(job_);
  // Agents leave the old crowd; they rejoin the new one where they stand.
  for (NavMeshAgent* a : impl_->agents) a->crowdIndex_ = -1;
  if (!job->TakeResult(*impl_)) {
    handle_->failed_ = handle_->done_ = true;
    handle_->error_ = job->error;
    rt_.log().Warning("navigation: bake failed: " + job->error);
    return;
  }
  impl_->crowd = dtAllocCrowd();
  // The crowd takes at least one agent and a largest radius of at least 1: a baked radius of 0.4
  // gives 1.6, while 0.2 would give 0.8 and is raised to 1.
  if (!impl_->crowd || !impl_->crowd->init(std::max(settings_.MaxAgents, 1), std::max(settings_.AgentRadius * 4.0f, 1.0f),
                                           impl_->mesh)) {
    // Drops the new mesh and query too, so that a failed crowd leaves no mesh that can be queried
    // but not walked.
    impl_->Reset();
    handle_->failed_ = handle_->done_ = true;
    handle_->error_ = "Detour could not make the crowd";
    rt_.log().Warning("navigation: bake failed: " + handle_->error_);
    return;
  }
  handle_->progress_ = 1.0f;
  handle_->done_ = true;
  rt_.log().Info("navigation: baked " + std::to_string(impl_->polygons) + " polygons");
  // Has to come after the crowd is set up. It brings in agents that were added before there was a
  // mesh as well as those whose index was cleared above.
  PlaceAgents();
}

// Runs all the stages within this call. The loop ends when a stage fails or job_ is empty, which
// it is from the start when there is no PhysicsWorld. error is written on success as well,
// replacing what the caller had in it.
bool Navigation::BakeNow(std::string* error) {
  auto handle = BakeAsync();
  while (job_ && AdvanceBake()) {
  }
  if (error) *error = handle->error();
  return !handle->failed();
}

// The crowd is the last object a bake makes, so its presence stands for a complete bake.
bool Navigation::HasNavMesh() const { return impl_->crowd != nullptr; }
int Navigation::PolygonCount() const { return impl_->polygons; }
size_t Navigation::AgentCount() const { return impl_->agents.size(); }

// The negated comparison turns away a NaN maxDistance along with negative ones.
bool Navigation::SamplePosition(const glm::vec3& point, float maxDistance, glm::vec3& out) const {
  if (!impl_->query || !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z) ||
      !(maxDistance >= 0.0f)) {
    return false;
  }
  const float ext[3] = {maxDistance, maxDistance, maxDistance};
  dtQueryFilter filter;
  dtPolyRef ref = 0;
  float nearest[3];
  // Detour can report success without having found a polygon, so the reference is checked as well
  // as the status.
  if (dtStatusFailed(impl_->query->findNearestPoly(&point.x, ext, &filter, &ref, nearest)) || !ref) return false;
  out = glm::vec3(nearest[0], nearest[1], nearest[2]);
  // The search covers a box, whose corners lie beyond maxDistance. With a maxDistance of 1, a mesh
  // point offset by (0.9, 0.9, 0) is inside the box but about 1.27 away and is refused; out has
  // been written by then.
  return glm::distance(out, point) <= maxDistance;
}

// Snaps both ends to the mesh, finds the chain of polygons between them and pulls it straight into
// corners. The first and last corners are the snapped points, not the ones passed in. On false,
// corners is empty.
bool Navigation::CalculatePath(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners) const {
  corners.clear();
  dtNavMeshQuery* q = impl_->query;
  if (!q) return false;
  dtQueryFilter filter;
  dtPolyRef a = 0, b = 0;
  float pa[3], pb[3];
  if (dtStatusFailed(q->findNearestPoly(&from.x, kSearchExtents, &filter, &a, pa)) || !a) return false;
  if (dtStatusFailed(q->findNearestPoly(&to.x, kSearchExtents, &filter, &b, pb)) || !b) return false;
  constexpr int kMaxPolys = 256;
  dtPolyRef polys[kMaxPolys];
  int count = 0;
  if (dtStatusFailed(q->findPath(a, b, pa, pb, &filter, polys, &count, kMaxPolys)) || count == 0) return false;
  // This also turns down routes longer than kMaxPolys polygons, since their list is cut off before
  // the goal.
  if (polys[count - 1] != b) return false;  // only part of the way: no full path
  float straight[kMaxPolys * 3];
  int n = 0;
  if (dtStatusFailed(q->findStraightPath(pa, pb, polys, count, straight, nullptr, nullptr, &n, kMaxPolys))) return false;
  for (int i = 0; i < n; ++i) corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
  return true;
}

// Does nothing for an agent that already belongs to a navigation module, so none is listed twice.
// The list keeps a bare pointer: the agent must be removed before it is destroyed.
void Navigation::Add(NavMeshAgent& a) {
  if (a.nav_) return;
  a.nav_ = this;
  a.crowdIndex_ = -1;
  impl_->agents.push_back(&a);
  PlaceAgents();
}

void Navigation::Remove(NavMeshAgent& a) {
  if (a.nav_ != this) return;
  // The slot is given back while the index is still known; clearing the index first would leave a
  // ghost walking in the crowd.
  if (impl_->crowd && a.crowdIndex_ >= 0) impl_->crowd->removeAgent(a.crowdIndex_);
  a.crowdIndex_ = -1;
  a.nav_ = nullptr;
  auto& list = impl_->agents;
  list.erase(std::remove(list.begin(), list.end(), &a), list.end());
}

// Adds only agents without a crowd index, so it can be called after any change to the list, the
// crowd or an index.
void Navigation::PlaceAgents() {
  if (!impl_->crowd) return;
  for (NavMeshAgent* a : impl_->agents) {
    if (a->crowdIndex_ >= 0) continue;
    const glm::vec3 pos = a->transform().position();
    dtCrowdAgentParams params = ParamsOf(*a);
    int idx = impl_->crowd->addAgent(&pos.x, &params);
    if (idx < 0) {
      rt_.log().Warning("navigation: the crowd is full; \"" + a->gameObject().name + "\" does not move");
      // The agent keeps index -1 and stays listed, so later calls try it again once a slot is
      // free.
      continue;
    }
    a->crowdIndex_ = idx;
    // Without this the next UpdateAgents would compare against an outdated position and take the
    // agent for one moved by hand.
    a->written_ = pos;
    // A newly added crowd agent has no target, so its standing destination is asked for again.
    if (a->hasDestination_ && !a->stopped_) RequestDestination(*a);
  }
}

bool Navigation::RequestDestination(NavMeshAgent& a) {
  if (!impl_->crowd || a.crowdIndex_ < 0) return false;
  const dtCrowdAgent* ag = impl_->crowd->getAgent(a.crowdIndex_);
  if (!ag || ag->state == DT_CROWDAGENT_STATE_INVALID) return false;
  dtPolyRef ref = 0;
  float nearest[3];
  // Filter 0 is the one the agents use, as ParamsOf leaves their filter type at zero; the goal is
  // therefore looked up under the same rules as the path.
  const dtQueryFilter* filter = impl_->crowd->getFilter(0);
  if (dtStatusFailed(impl_->crowd->getNavMeshQuery()->findNearestPoly(&a.destination_.x, kSearchExtents, filter, &ref,
                                                                       nearest)) ||
      !ref) {
    return false;
  }
  // Cleared even for a stopped agent, so that the arrival test applies again when it walks on.
  a.arrived_ = false;
  if (a.stopped_) return true;  // kept; it walks when resumed
  return impl_->crowd->requestMoveTarget(a.crowdIndex_, ref, nearest);
}

bool Navigation::HoldsRequest(const NavMeshAgent& a) const {
  if (!impl_->crowd || a.crowdIndex_ < 0 || !a.hasDestination_ || a.stopped_) return false;
  const dtCrowdAgent* ag = impl_->crowd->getAgent(a.crowdIndex_);
  if (!ag || !ag->active || ag->state == DT_CROWDAGENT_STATE_INVALID) return false;
  // Arrival replaced the move target with a zero velocity, so the target state no longer tells
  // anything; the distance to the destination decides instead.
  if (a.arrived_) return Distance(ag->npos, &a.destination_.x) <= a.StoppingDistance;
  switch (ag->targetState) {
    case DT_CROWDAGENT_TARGET_REQUESTING:
    case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
    case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
    case DT_CROWDAGENT_TARGET_VALID: return true;
    default: return false;  // failed, dropped or moved by velocity: the request is gone
  }
}

void Navigation::StopAgent(NavMeshAgent& a) {
  if (!impl_->crowd || a.crowdIndex_ < 0) return;
  const float zero[3] = {0, 0, 0};
  // A velocity request replaces the path target. To walk on, the agent needs a new
  // RequestDestination.
  impl_->crowd->requestMoveVelocity(a.crowdIndex_, zero);
}

bool Navigation::Warp(NavMeshAgent& a, const glm::vec3& position) {
  if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) {
    rt_.log().Warning("navigation: warp of \"" + a.gameObject().name + "\" refused: not a finite number");
    return false;
  }
  // The object moves even when there is no mesh or none near the new place; false then only says
  // that the agent isn't standing on it.
  a.transform().SetPosition(position);
  if (!impl_->crowd) return false;
  // Removing and adding again starts the agent at the new place without its old path or speed, and
  // PlaceAgents renews its destination.
  if (a.crowdIndex_ >= 0) impl_->crowd->removeAgent(a.crowdIndex_);
  a.crowdIndex_ = -1;
  PlaceAgents();
  return AgentOnMesh(a);
}

// An index alone isn't enough: Detour also gives a slot to an agent added away from the mesh, and
// marks its state invalid.
bool Navigation::AgentOnMesh(const NavMeshAgent& a) const {
  if (!impl_->crowd || a.crowdIndex_ < 0) return false;
  const dtCrowdAgent* ag = impl_->crowd->getAgent(a.crowdIndex_);
  return ag && ag->active && ag->state != DT_CROWDAGENT_STATE_INVALID;
}

glm::vec3 Navigation::AgentVelocity(const NavMeshAgent& a) const {
  if (!impl_->crowd || a.crowdIndex_ < 0) return glm::vec3(0.0f);
  const dtCrowdAgent* ag = impl_->crowd->getAgent(a.crowdIndex_);
  return glm::vec3(ag->vel[0], ag->vel[1], ag->vel[2]);
}

float Navigation::RemainingDistance(const NavMeshAgent& a) const {
  // Infinity keeps an agent outside the crowd from ever passing for one that is close to its goal.
  if (!impl_->crowd || a.crowdIndex_ < 0) return std::numeric_limits<float>::infinity();
  const dtCrowdAgent* ag = impl_->crowd->getAgent(a.crowdIndex_);
  // With no valid path to follow, the straight line stands in, which can be shorter than the way
  // still to walk.
  if (a.arrived_ || ag->targetState != DT_CROWDAGENT_TARGET_VALID) return Distance(ag->npos, &a.destination_.x);
  if (ag->ncorners == 0) return Distance(ag->npos, ag->targetPos);
  // Detour keeps only the next few corners; past them the rest is counted as a straight line.
  float sum = Distance(ag->npos, &ag->cornerVerts[0]);
  for (int i = 1; i < ag->ncorners; ++i) sum += Distance(&ag->cornerVerts[(i - 1) * 3], &ag->cornerVerts[i * 3]);
  // The end flag marks a last corner that is the target itself. Without it one more leg is added:
  // 2 to the first corner, 3 to the second and 4 on to the target make 9.
  if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
    sum += Distance(&ag->cornerVerts[(ag->ncorners - 1) * 3], ag->targetPos);
  }
  return sum;
}

void Navigation::UpdateAgents(float dt) {
  dtCrowd* crowd = impl_->crowd;
  // Written so that a NaN dt is turned away too, along with zero and negative ones.
  if (!crowd || !(dt > 0.0f)) return;
  for (NavMeshAgent* a : impl_->agents) {
    if (a->crowdIndex_ < 0) continue;
    const dtCrowdAgent* ag = crowd->getAgent(a->crowdIndex_);
    dtCrowdAgentParams params = ParamsOf(*a);
    // Updating in place keeps the agent's path and speed, which removing and adding it would lose.
    if (!SameParams(params, ag->params)) crowd->updateAgentParameters(a->crowdIndex_, &params);
    // Moved by hand since the crowd last placed it: it starts again from there.
    if (glm::distance(a->transform().position(), a->written_) > kTeleportDistance) {
      crowd->removeAgent(a->crowdIndex_);
      a->crowdIndex_ = -1;
    }
  }
  // Must run before the crowd's update, so that agents taken out above move in this same step.
  PlaceAgents();
  crowd->update(dt, nullptr);
  for (NavMeshAgent* a : impl_->agents) {
    if (a->crowdIndex_ < 0) continue;
    const dtCrowdAgent* ag = crowd->getAgent(a->crowdIndex_);
    Transform& t = a->transform();
    const glm::vec3 pos(ag->npos[0], ag->npos[1], ag->npos[2]);
    t.SetPosition(pos);
    // Read back from the transform, so that any rounding in storing the position isn't later
    // mistaken for a move by hand.
    a->written_ = t.position();
    if (a->UpdateRotation) {
      const glm::vec3 v(ag->vel[0], 0.0f, ag->vel[2]);
      // Below 0.1 units per second the direction is mostly noise, so the agent keeps its heading.
      if (glm::dot(v, v) > 0.01f) {
        const float goal = glm::degrees(std::atan2(v.x, v.z));
        const float yaw = t.eulerAngles().y;
        // Picks the shorter way round: from a yaw of 170 to a goal of -170 the difference of -340
        // becomes a turn of 20 degrees.
        float delta = std::remainder(goal - yaw, 360.0f);
        // The lower bound of zero also keeps the clamp's limits in order when AngularSpeed is
        // negative.
        const float most = std::max(a->AngularSpeed, 0.0f) * dt;
        delta = std::clamp(delta, -most, most);
        t.SetEulerAngles({0.0f, yaw + delta, 0.0f});
      }
    }
    // Brake early enough to come to rest at the stopping distance rather than past it.
    const float speed = std::sqrt(ag->vel[0] * ag->vel[0] + ag->vel[2] * ag->vel[2]);
    // Distance needed to stop at full braking: a speed of 3.5 with an acceleration of 8 gives
    // 12.25 / 16, about 0.77. With a StoppingDistance of 1 the agent starts braking about 1.77
    // before its goal.
    const float braking = ag->params.maxAcceleration > 0.0f ? speed * speed / (2.0f * ag->params.maxAcceleration) : 0.0f;
    if (a->hasDestination_ && !a->arrived_ && !a->stopped_ && a->StoppingDistance > 0.0f &&
        RemainingDistance(*a) <= a->StoppingDistance + braking) {
      // Keeps the stop from being issued again every frame; RequestDestination clears it.
      a->arrived_ = true;
      StopAgent(*a);
    }
  }
}

}  // namespace eng
