// Ray casts and sphere overlaps on Bullet's own tests, with our layer masks and trigger rule.
#include <algorithm>
#include <cmath>

#include "engine/physics/BulletBridge.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Runtime.h"

namespace eng {

using namespace physics_detail;

// The sort is stable, so hits at the same distance keep their relative order.
void SortByDistance(std::vector<RaycastHit>& hits) {
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

namespace {

// Bullet loses precision on endless rays; nothing in a level is farther than this.
constexpr float kLongestRay = 5000.0f;

// fraction is the share of the cast ray's length, from 0 at the origin to 1 at the end; MakeHit
// turns it into a distance.
struct RayHitRecord {
  ColliderSlot* slot;
  float fraction;
  btVector3 normal;
};

// Works in two ways. For the nearest hit it shortens the ray with each result, so Bullet can skip
// whatever lies beyond; with collectAll it leaves the closest fraction alone, so nothing is
// skipped.
struct RayCallback : btCollisionWorld::RayResultCallback {
  QueryFilter filter;
  bool collectAll = false;
  std::vector<RayHitRecord> hits;
  RayHitRecord best{nullptr, 1.0f, btVector3(0, 0, 0)};

  // Asked before the exact shape test, so filtered objects cost little and can't block the ray.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // Bullet puts the index of a compound's child in the triangle field. Without shape info, -1
    // says that there is no part to tell apart.
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderSlot* slot = WorldImpl::Resolve(r.m_collisionObject, child);
    // Returning the fraction unchanged makes Bullet carry on as if this object had not been hit.
    if (!slot) return m_closestHitFraction;
    // A direction is only rotated into world space; the object's position must not be added.
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (!collectAll) {
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      // No comparison is needed, because Bullet reports only hits nearer than the closest fraction
      // set above.
      best = {slot, r.m_hitFraction, n};
      return r.m_hitFraction;
    }
    m_collisionObject = r.m_collisionObject;
    // Meshes report every triangle crossed; a collider is hit once, at its nearest point.
    for (auto& h : hits) {
      if (h.slot == slot) {
        // If a mesh is crossed at 0.6 and then at 0.2, its single record moves to 0.2; a later
        // crossing at 0.9 changes nothing.
        if (r.m_hitFraction < h.fraction) h = {slot, r.m_hitFraction, n};
        return m_closestHitFraction;
      }
    }
    hits.push_back({slot, r.m_hitFraction, n});
    return m_closestHitFraction;
  }
};

// Turns the caller's ray into a unit direction and a length. Both are usable only when it returns
// true.
bool CheckRay(Log& log, const glm::vec3& origin, const glm::vec3& direction, float maxDistance, glm::vec3& unit,
              float& length) {
  if (!Finite(origin) || !Finite(direction)) {
    log.Warning("physics: ray refused: origin or direction is not a finite number");
    return false;
  }
  float len = glm::length(direction);
  if (!(len > 1e-8f)) {
    log.Warning("physics: ray refused: zero-length direction");
    return false;
  }
  if (std::isnan(maxDistance) || maxDistance < 0.0f) {
    log.Warning("physics: ray refused: negative or NaN maximum distance");
    return false;
  }
  unit = direction / len;
  // An infinite or very large maxDistance is cut to kLongestRay, so a hit farther away is never
  // reported.
  length = std::min(maxDistance, kLongestRay);
  // A maxDistance of zero is valid input that can hit nothing, so it ends the query without a
  // warning.
  return length > 0.0f;
}

// length must be the one the ray was cast with, or the distance comes out wrong: a fraction of
// 0.25 on a ray of 40 is a hit at 10.
RaycastHit MakeHit(const RayHitRecord& r, const glm::vec3& origin, const glm::vec3& unit, float length) {
  RaycastHit h;
  h.distance = r.fraction * length;
  h.point = origin + unit * h.distance;
  h.normal = glm::normalize(ToGlm(r.normal));
  h.collider = Ref<Collider>(r.slot->collider);
  Rigidbody* body = WorldImpl::BodyOf(*r.slot);
  h.rigidbody = Ref<Rigidbody>(body);
  h.gameObject = Ref<GameObject>(&r.slot->collider->gameObject());
  return h;
}

}  // namespace

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hit, float maxDistance,
                           int layerMask, QueryTriggers triggers) {
  glm::vec3 unit;
  float length;
  if (!CheckRay(rt_.log(), origin, direction, maxDistance, unit, length)) return false;
  CatchUpNewColliders();
  RayCallback cb;
  cb.filter.layerMask = layerMask;
  // UseGlobal takes the world's own setting; otherwise triggers are hit only when Collide is asked
  // for.
  cb.filter.hitTriggers = triggers == QueryTriggers::UseGlobal ? QueriesHitTriggers : triggers == QueryTriggers::Collide;
  impl_->world.rayTest(ToBt(origin), ToBt(origin + unit * length), cb);
  if (!cb.best.slot) return false;
  if (hit) *hit = MakeHit(cb.best, origin, unit, length);
  return true;
}

// Hits come in the order Bullet met them, which need not be by distance, with one entry for each
// collider slot.
std::vector<RaycastHit> PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                                 float maxDistance, int layerMask, QueryTriggers triggers) {
  std::vector<RaycastHit> out;
  glm::vec3 unit;
  float length;
  if (!CheckRay(rt_.log(), origin, direction, maxDistance, unit, length)) return out;
  CatchUpNewColliders();
  RayCallback cb;
  cb.collectAll = true;
  cb.filter.layerMask = layerMask;
  cb.filter.hitTriggers = triggers == QueryTriggers::UseGlobal ? QueriesHitTriggers : triggers == QueryTriggers::Collide;
  impl_->world.rayTest(ToBt(origin), ToBt(origin + unit * length), cb);
  out.reserve(cb.hits.size());
  for (auto& r : cb.hits) out.push_back(MakeHit(r, origin, unit, length));
  return out;
}

namespace {

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  QueryFilter filter;
  const btCollisionObject* probe = nullptr;
  std::vector<ColliderSlot*> found;

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet also reports pairs that are merely close, with a positive distance; only touching or
    // overlapping ones count here.
    if (cp.getDistance() > 0.0f) return 0;
    // The probe can be on either side of the pair, so the collider and its part index must both be
    // taken from the other side.
    const bool probeIs0 = w0->getCollisionObject() == probe;
    ColliderSlot* s = WorldImpl::Resolve(probeIs0 ? w1->getCollisionObject() : w0->getCollisionObject(),
                                         probeIs0 ? index1 : index0);
    // One collider can yield several contact points, but is listed once.
    if (s && std::find(found.begin(), found.end(), s) == found.end()) found.push_back(s);
    return 0;
  }
};

}  // namespace

std::vector<Collider*> PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, int layerMask,
                                                   QueryTriggers triggers) {
  std::vector<Collider*> out;
  if (!Finite(center) || !std::isfinite(radius) || radius < 0.0f) {
    rt_.log().Warning("physics: sphere overlap refused: centre or radius is not a finite, non-negative number");
    return out;
  }
  CatchUpNewColliders();
  // A radius of zero is allowed and tested as a tiny sphere, which makes it a point query.
  btSphereShape sphere(std::max(radius, 1e-4f));
  // The probe is never added to the world, so it can live on the stack and needs no removal
  // afterwards.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCallback cb;
  cb.probe = &probe;
  cb.filter.layerMask = layerMask;
  cb.filter.hitTriggers = triggers == QueryTriggers::UseGlobal ? QueriesHitTriggers : triggers == QueryTriggers::Collide;
  impl_->world.contactTest(&probe, cb);
  // Contact order depends on Bullet's internals; sorting by slot order gives callers a repeatable
  // result.
  std::sort(cb.found.begin(), cb.found.end(), [](ColliderSlot* a, ColliderSlot* b) { return a->order < b->order; });
  out.reserve(cb.found.size());
  for (ColliderSlot* s : cb.found) out.push_back(s->collider);
  return out;
}

// Collects the full list just to see whether it is empty. Refused input therefore gives false,
// with OverlapSphere's warning.
bool PhysicsWorld::CheckSphere(const glm::vec3& center, float radius, int layerMask, QueryTriggers triggers) {
  return !OverlapSphere(center, radius, layerMask, triggers).empty();
}

}  // namespace eng
