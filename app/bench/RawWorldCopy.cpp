/*
 * Rebuilds a running device's physics and navigation as plain Bullet and Detour objects, then
 * steps them. Build clones the colliders and bodies, bakes a mesh, fills the crowd and last ties
 * the kinematic colliders to their agents; it must succeed before FollowGoals or Step, which use
 * the crowd unchecked. Each frame FollowGoals passes on changed goals and Step moves the crowd,
 * then the colliders, then the world. Bullet keeps bare pointers to shapes, arrays, bodies and
 * vehicles, so the member containers own them for as long as the world uses them.
 */
#include "app/bench/RawWorldCopy.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "engine/physics/Collider.h"
#include "engine/physics/NavMeshAgent.h"
#include "engine/physics/Navigation.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/VehicleRig.h"
#include "engine/scene/GameObject.h"

namespace app::bench {

using eng::physics_detail::BodySlot;
using eng::physics_detail::ColliderSlot;
using eng::physics_detail::ToBt;
using eng::physics_detail::ToGlm;

namespace {

// The suspension rays of a car, which never hit the car itself.
struct ChassisRaycaster : btVehicleRaycaster {
  btDynamicsWorld* world;
  const btCollisionObject* chassis;
  ChassisRaycaster(btDynamicsWorld* w, const btCollisionObject* c) : world(w), chassis(c) {}
  struct Ray : btCollisionWorld::ClosestRayResultCallback {
    const btCollisionObject* self;
    Ray(const btVector3& a, const btVector3& b, const btCollisionObject* s) : ClosestRayResultCallback(a, b), self(s) {}
    // This replaces Bullet's group and mask test for the ray. Objects without contact response are
    // passed through, so a wheel does not rest on them.
    bool needsCollision(btBroadphaseProxy* p) const override {
      const auto* obj = static_cast<const btCollisionObject*>(p->m_clientObject);
      return obj != self && !(obj->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    }
  };
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    Ray ray(from, to, chassis);
    world->rayTest(from, to, ray);
    if (!ray.hasHit()) return nullptr;
    result.m_hitPointInWorld = ray.m_hitPointWorld;
    result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
    // The fraction runs from 0 at the ray's start to 1 at its end; the vehicle derives the
    // suspension length from it.
    result.m_distFraction = ray.m_closestHitFraction;
    return const_cast<btCollisionObject*>(ray.m_collisionObject);
  }
};

// The crowd parameters the navigation gives an agent.
dtCrowdAgentParams ParamsOf(const eng::NavMeshAgent& a) {
  dtCrowdAgentParams p{};
  // The floors keep a zero or negative size out of the crowd. Both ranges below grow with the
  // radius: 0.5 gives a query range of 6 and an optimization range of 15.
  p.radius = std::max(a.Radius, 0.01f);
  p.height = std::max(a.Height, 0.01f);
  p.maxAcceleration = std::max(a.Acceleration, 0.0f);
  p.maxSpeed = std::max(a.Speed, 0.0f);
  p.collisionQueryRange = p.radius * 12.0f;
  p.pathOptimizationRange = p.radius * 30.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  p.obstacleAvoidanceType = 3;
  // Maps priority 0..99 linearly onto a weight of 0.5..3; priority 50 gives 0.5 + 2.5 * 50 / 99,
  // about 1.76.
  p.separationWeight = 0.5f + 2.5f * static_cast<float>(std::clamp(a.AvoidancePriority, 0, 99)) / 99.0f;
  return p;
}

// Half extents: goals are looked up within 2 units sideways and 4 up or down.
constexpr float kSearchExtent[3] = {2, 4, 2};

}  // namespace

bool RawWorldCopy::StaticPairsFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  // An installed callback takes the place of Bullet's own group test, so it is repeated here; both
  // sides must accept each other.
  if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask)) {
    return false;
  }
  const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
  const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
  // Kinematic objects do not count as static by that flag alone, so characters still pair with the
  // ground.
  return !(oa && ob && oa->isStaticObject() && ob->isStaticObject());
}

RawWorldCopy::RawWorldCopy() {
  world_.getPairCache()->setOverlapFilterCallback(&filter_);
  // With this off a step refreshes the bounds of active objects only, which is why Step updates
  // the movers' bounds itself.
  world_.setForceUpdateAllAabbs(false);
}

// The world does not own what was added to it, and the vehicles and objects are destroyed before
// it as later members. They are taken out first so that its own teardown does not touch freed
// objects.
RawWorldCopy::~RawWorldCopy() {
  for (auto& v : vehicles_) world_.removeAction(v.get());
  for (auto& o : objects_) {
    if (auto* rb = btRigidBody::upcast(o.get())) {
      world_.removeRigidBody(rb);
    } else {
      world_.removeCollisionObject(o.get());
    }
  }
}

// Returns a shape owned by shapes_, or null for a kind not handled below; callers then leave that
// collider out.
btCollisionShape* RawWorldCopy::CloneShape(const ColliderSlot& slot) {
  const btCollisionShape& s = *slot.shape;
  std::unique_ptr<btCollisionShape> copy;
  switch (s.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE:
      // The constructor takes the outer size and setMargin keeps it, shrinking the core instead: a
      // half extent of 0.5 with margin 0.04 has a core of 0.46.
      copy = std::make_unique<btBoxShape>(static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin());
      copy->setMargin(s.getMargin());
      break;
    case SPHERE_SHAPE_PROXYTYPE:
      copy = std::make_unique<btSphereShape>(static_cast<const btSphereShape&>(s).getRadius());
      break;
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& c = static_cast<const btCapsuleShape&>(s);
      // Bullet's capsule height is the cylinder part without the caps: radius 0.3 and half height
      // 0.6 pass 1.2 here, for a capsule 1.8 long.
      const float r = c.getRadius(), h = 2.0f * c.getHalfHeight();
      if (c.getUpAxis() == 0) copy = std::make_unique<btCapsuleShapeX>(r, h);
      if (c.getUpAxis() == 1) copy = std::make_unique<btCapsuleShape>(r, h);
      if (c.getUpAxis() == 2) copy = std::make_unique<btCapsuleShapeZ>(r, h);
      break;
    }
    case TERRAIN_SHAPE_PROXYTYPE: {
      // The shape points into this array instead of copying it. A deque leaves its earlier
      // elements in place as it grows.
      std::vector<float>& h = heights_.emplace_back(slot.heights);
      // The samples form a square grid, so the side is the root of their number: 66049 samples
      // give 257.
      const int res = static_cast<int>(std::lround(std::sqrt(static_cast<double>(h.size()))));
      const auto [lo, hi] = std::minmax_element(h.begin(), h.end());
      // Bullet centres a height field midway between these two limits, so they also decide how
      // high the terrain sits. The small addition gives level ground a thin range instead of none.
      auto field = std::make_unique<btHeightfieldTerrainShape>(res, res, h.data(), *lo, std::max(*hi, *lo + 1e-4f), 1, false);
      field->setLocalScaling(s.getLocalScaling());
      copy = std::move(field);
      ++counts_.heightFields;
      break;
    }
    case TRIANGLE_MESH_SHAPE_PROXYTYPE: {
      std::vector<glm::vec3>& v = vertices_.emplace_back(slot.meshVertices);
      std::vector<int>& t = indices_.emplace_back(slot.meshIndices);
      // Indices are read three to a triangle and positions straight out of the glm vectors, which
      // needs btScalar to be float.
      auto mesh = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(t.size() / 3), t.data(),
                                                               static_cast<int>(3 * sizeof(int)), static_cast<int>(v.size()),
                                                               reinterpret_cast<btScalar*>(v.data()),
                                                               static_cast<int>(sizeof(glm::vec3)));
      copy = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
      meshes_.push_back(std::move(mesh));
      ++counts_.meshes;
      break;
    }
    default:
      return nullptr;
  }
  shapes_.push_back(std::move(copy));
  return shapes_.back().get();
}

// The flags, transform and shape are set before the object joins the world, because adding it
// computes its bounds from them. `like` must be in a world itself, since its proxy supplies the
// group and mask.
btCollisionObject* RawWorldCopy::AddObject(btCollisionShape* shape, const btCollisionObject& like) {
  auto o = std::make_unique<btCollisionObject>();
  o->setCollisionShape(shape);
  o->setCollisionFlags(like.getCollisionFlags());
  o->forceActivationState(like.getActivationState());
  o->setWorldTransform(like.getWorldTransform());
  o->setInterpolationWorldTransform(like.getWorldTransform());
  const btBroadphaseProxy* proxy = like.getBroadphaseHandle();
  world_.addCollisionObject(o.get(), proxy->m_collisionFilterGroup, proxy->m_collisionFilterMask);
  objects_.push_back(std::move(o));
  return objects_.back().get();
}

void RawWorldCopy::AddBody(const BodySlot& body) {
  const btRigidBody& from = *body.rb;
  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(body.children.size()));
  // A body without child colliders still needs a shape, so it gets the shared placeholder sphere.
  btCollisionShape* shape = &placeholder_;
  if (body.compound && !body.children.empty()) {
    // Child shapes and child slots are matched by index, and the loop ends at the shorter list.
    for (int i = 0; i < body.compound->getNumChildShapes() && i < static_cast<int>(body.children.size()); ++i) {
      if (btCollisionShape* child = CloneShape(*body.children[static_cast<size_t>(i)])) {
        compound->addChildShape(body.compound->getChildTransform(i), child);
      }
    }
    shape = compound.get();
    shapes_.push_back(std::move(compound));
  }
  // Bullet stores the inverse mass, with 0 for a body that forces cannot move; 0.001 turns back
  // into 1000 and 0 stays 0.
  const float mass = from.getInvMass() > 0.0f ? 1.0f / from.getInvMass() : 0.0f;
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, from.getLocalInertia());
  info.m_linearDamping = from.getLinearDamping();
  info.m_angularDamping = from.getAngularDamping();
  info.m_friction = from.getFriction();
  info.m_restitution = from.getRestitution();
  info.m_linearSleepingThreshold = from.getLinearSleepingThreshold();
  info.m_angularSleepingThreshold = from.getAngularSleepingThreshold();
  info.m_startWorldTransform = from.getWorldTransform();
  auto rb = std::make_unique<btRigidBody>(info);
  rb->setCollisionFlags(from.getCollisionFlags());
  rb->setLinearVelocity(from.getLinearVelocity());
  rb->setAngularVelocity(from.getAngularVelocity());
  const btBroadphaseProxy* proxy = from.getBroadphaseHandle();
  world_.addRigidBody(rb.get(), proxy->m_collisionFilterGroup, proxy->m_collisionFilterMask);
  // Must follow addRigidBody, which gives a dynamic body the world's gravity and puts a static one
  // to sleep. Set earlier, the copied values could be overwritten.
  rb->setGravity(from.getGravity());
  rb->forceActivationState(from.getActivationState());
  ++counts_.bodies;
  if (body.vehicle) {
    const btRaycastVehicle& wheels = *body.vehicle->vehicle;
    auto caster = std::make_unique<ChassisRaycaster>(&world_, rb.get());
    auto vehicle = std::make_unique<btRaycastVehicle>(body.vehicle->tuning, rb.get(), caster.get());
    // The axes are right, up and forward: X, Y and Z.
    vehicle->setCoordinateSystem(0, 1, 2);
    for (int i = 0; i < wheels.getNumWheels(); ++i) {
      const btWheelInfo& w = wheels.getWheelInfo(i);
      vehicle->addWheel(w.m_chassisConnectionPointCS, w.m_wheelDirectionCS, w.m_wheelAxleCS, w.m_suspensionRestLength1,
                        w.m_wheelsRadius, body.vehicle->tuning, w.m_bIsFrontWheel);
      // addWheel sets up a fresh wheel from the tuning; the assignment then brings over the device
      // wheel's current state, such as steering, engine force and rotation.
      vehicle->getWheelInfo(i) = w;
    }
    world_.addAction(vehicle.get());
    casters_.push_back(std::move(caster));
    vehicles_.push_back(std::move(vehicle));
    ++counts_.vehicles;
  }
  objects_.push_back(std::move(rb));
}

bool RawWorldCopy::Build(eng::Runtime& rt, std::string* error) {
  auto* physics = rt.GetModule<eng::PhysicsWorld>();
  if (!physics) {
    if (error) *error = "the device has no physics world";
    return false;
  }
  world_.setGravity(ToBt(physics->gravity()));
  const eng::physics_detail::WorldImpl& im = physics->impl();
  for (const auto& slot : im.colliders) {
    if (!slot->object || !slot->shape || !slot->object->getBroadphaseHandle()) continue;
    btCollisionShape* shape = CloneShape(*slot);
    if (!shape) continue;
    btCollisionObject* o = AddObject(shape, *slot->object);
    if (!slot->moves) {
      ++counts_.statics;
      continue;
    }
    ++counts_.movers;
    // No agent yet: the crowd is built further down, and the link is made after that.
    movers_.push_back({o, -1, glm::vec3(0.0f)});
  }
  for (const auto& body : im.bodies) {
    if (body->inWorld && body->rb) AddBody(*body);
  }
  if (!BuildCrowd(rt, error)) return false;
  // Each character's colliders follow its agent, as the device's agents carry their objects.
  size_t m = 0;
  for (const auto& slot : im.colliders) {
    if (!slot->object || !slot->shape || !slot->object->getBroadphaseHandle() || !slot->moves) continue;
    if (m >= movers_.size()) break;
    Mover& mover = movers_[m++];
    const auto* agent = slot->collider->gameObject().GetComponentInParent<eng::NavMeshAgent>();
    for (size_t a = 0; agent && a < agents_.size(); ++a) {
      if (agents_[a].source.Get() != agent) continue;
      mover.agent = static_cast<int>(a);
      // With the agent at (10, 0, 5) and the collider at (10, 0.9, 5) the offset is (0, 0.9, 0),
      // which Step adds to the agent's position each frame.
      mover.offset = ToGlm(slot->object->getWorldTransform().getOrigin()) - agent->transform().position();
    }
  }
  return true;
}

bool RawWorldCopy::BuildCrowd(eng::Runtime& rt, std::string* error) {
  auto* navigation = rt.GetModule<eng::Navigation>();
  if (!navigation) {
    if (error) *error = "the device has no navigation";
    return false;
  }
  eng::WorldTriangles geometry = rt.GetModule<eng::PhysicsWorld>()->StaticGeometry(navigation->settings().LayerMask);
  eng::nav_detail::BakeJob job(navigation->settings(), geometry.vertices, geometry.indices);
  // The bake works in slices; running them back to back completes it here, or stops when Step
  // gives up.
  while (!job.finished() && job.Step()) {
  }
  if (!job.finished() || !job.TakeResult(nav_)) {
    if (error) *error = "the raw bake failed: " + job.error;
    return false;
  }
  nav_.crowd = dtAllocCrowd();
  const eng::NavMeshSettings& s = navigation->settings();
  // The second argument is the largest agent radius the crowd allows for: an AgentRadius of 0.5
  // gives 2, while 0.2 gives 0.8 and is raised to 1.
  if (!nav_.crowd->init(std::max(s.MaxAgents, 1), std::max(s.AgentRadius * 4.0f, 1.0f), nav_.mesh)) {
    if (error) *error = "Detour could not make the raw crowd";
    return false;
  }
  for (eng::NavMeshAgent* a : rt.FindObjectsOfType<eng::NavMeshAgent>()) {
    if (!a->isOnNavMesh()) continue;
    const glm::vec3 at = a->transform().position();
    const dtCrowdAgentParams params = ParamsOf(*a);
    if (nav_.crowd->addAgent(&at.x, &params) < 0) continue;
    // Detour hands out the first free slot and no agent is removed, so an index in agents_ is also
    // the crowd's index. Starting as not moving makes the first goal count as new, even one at the
    // origin.
    agents_.push_back({eng::Ref<eng::NavMeshAgent>(a), glm::vec3(0.0f), false});
  }
  counts_.agents = static_cast<int>(agents_.size());
  FollowGoals();
  return true;
}

void RawWorldCopy::FollowGoals() {
  for (size_t i = 0; i < agents_.size(); ++i) {
    Agent& raw = agents_[i];
    const eng::NavMeshAgent* a = raw.source.Get();
    const bool moving = a && a->IsActiveAndEnabled() && a->hasPath() && !a->isStopped();
    if (!moving) {
      // Only the change from moving to standing clears the target. An agent whose source is gone
      // stays in the crowd, which keeps the indices aligned.
      if (raw.moving) nav_.crowd->resetMoveTarget(static_cast<int>(i));
      raw.moving = false;
      continue;
    }
    const glm::vec3 goal = a->destination();
    // Asking again for the same goal would restart the path search every frame.
    if (raw.moving && goal == raw.goal) continue;
    dtPolyRef ref = 0;
    float nearest[3];
    nav_.crowd->getNavMeshQuery()->findNearestPoly(&goal.x, kSearchExtent, nav_.crowd->getFilter(0), &ref, nearest);
    if (ref) nav_.crowd->requestMoveTarget(static_cast<int>(i), ref, nearest);
    // Recorded even when no polygon was near, so an unreachable goal is not searched for again
    // until it changes.
    raw.goal = goal;
    raw.moving = true;
  }
}

void RawWorldCopy::Step(float frameDt, float fixedDt) {
  // The crowd goes first so that the colliders take up this frame's positions before Bullet looks
  // for contacts.
  nav_.crowd->update(frameDt, nullptr);
  for (const Mover& m : movers_) {
    if (m.agent < 0) continue;
    const float* p = nav_.crowd->getAgent(m.agent)->npos;
    // Only the position follows the agent; the rotation stays as it was copied.
    m.object->getWorldTransform().setOrigin(btVector3(p[0] + m.offset.x, p[1] + m.offset.y, p[2] + m.offset.z));
    world_.updateSingleAabb(m.object);
  }
  // Bullet carries leftover time over, so with a fixed step of 0.02 some 1/60 frames run no step.
  // At most 8 steps run per call, and time beyond them is dropped.
  world_.stepSimulation(frameDt, 8, fixedDt);
}

}  // namespace app::bench
