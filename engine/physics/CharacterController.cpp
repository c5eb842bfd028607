// Collide-and-slide on Bullet's convex sweeps: lift by the step height, slide sideways along what
// is hit, then settle back down and look at what is underfoot.
#include "engine/physics/CharacterController.h"

#include <cmath>
#include <vector>

#include "engine/physics/BulletBridge.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/runtime/Runtime.h"

namespace eng {

using namespace physics_detail;

namespace {

constexpr int kSlideIterations = 4;

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  QueryFilter filter;
  btVector3 motion;
  SweepCallback(const btVector3& from, const btVector3& to) : ClosestConvexResultCallback(from, to), motion(to - from) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // A surface we are already leaving does not stop us (we may start touching it).
    if (n.dot(motion) >= 0.0f) return 1.0f;
    return ClosestConvexResultCallback::addSingleResult(r, true);
  }
};

// Every contact along a sweep, not only the nearest: the settle below judges the ground from all of
// them, since a wall touched at the start of the sweep is nearer than the floor under the feet.
struct AllSweepCallback : btCollisionWorld::ConvexResultCallback {
  struct Contact {
    float fraction;
    glm::vec3 normal;
  };
  QueryFilter filter;
  btVector3 motion;
  std::vector<Contact> contacts;
  explicit AllSweepCallback(const btVector3& m) : motion(m) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(motion) >= 0.0f) return m_closestHitFraction;
    contacts.push_back({static_cast<float>(r.m_hitFraction), glm::normalize(ToGlm(n))});
    return m_closestHitFraction;  // keep collecting
  }
};

struct SweepResult {
  bool hit = false;
  float fraction = 1.0f;
  glm::vec3 normal{0.0f};
};

SweepResult Sweep(WorldImpl& im, const btConvexShape& shape, const btCollisionObject* self, int mask,
                  const glm::vec3& from, const glm::vec3& to) {
  SweepResult out;
  if (from == to) return out;
  btTransform a(btQuaternion::getIdentity(), ToBt(from)), b(btQuaternion::getIdentity(), ToBt(to));
  SweepCallback cb(a.getOrigin(), b.getOrigin());
  cb.filter.layerMask = mask;
  cb.filter.hitTriggers = false;
  cb.filter.ignore = self;
  im.world.convexSweepTest(&shape, a, b, cb, 0.0f);
  if (!cb.hasHit()) return out;
  out.hit = true;
  out.fraction = cb.m_closestHitFraction;
  out.normal = glm::normalize(ToGlm(cb.m_hitNormalWorld));
  return out;
}

// The settle: how far down the capsule may go and whether what stops it is ground. A contact whose
// surface is upright (a wall beside the body) does not hold it up; among the contacts at the stopping
// point, any that is flat enough to stand on makes it grounded.
struct SettleResult {
  bool hit = false;
  float fraction = 1.0f;
  bool grounded = false;
};

// `drop` > 0 sweeps down, < 0 up (the lift, where only a ceiling stops the body).
SettleResult SweepVertical(WorldImpl& im, const btConvexShape& shape, const btCollisionObject* self, int mask,
                           const glm::vec3& from, float drop, float minWalkY, float skin) {
  SettleResult out;
  if (drop == 0.0f) return out;
  const float sign = drop > 0.0f ? 1.0f : -1.0f;
  drop = std::abs(drop);
  btTransform a(btQuaternion::getIdentity(), ToBt(from));
  btTransform b(btQuaternion::getIdentity(), ToBt(from - glm::vec3(0.0f, sign * drop, 0.0f)));
  AllSweepCallback cb(b.getOrigin() - a.getOrigin());
  cb.filter.layerMask = mask;
  cb.filter.hitTriggers = false;
  cb.filter.ignore = self;
  im.world.convexSweepTest(&shape, a, b, cb, 0.0f);
  constexpr float kUpright = 0.05f;  // a surface this close to vertical only touches the side
  for (const auto& c : cb.contacts) {
    if (c.normal.y * sign <= kUpright) continue;
    if (!out.hit || c.fraction < out.fraction) out.fraction = c.fraction;
    out.hit = true;
  }
  if (!out.hit) return out;
  const float tolerance = skin / drop;
  for (const auto& c : cb.contacts) {
    if (sign > 0.0f && c.fraction <= out.fraction + tolerance && c.normal.y >= minWalkY) out.grounded = true;
  }
  return out;
}

// Moves sideways by `motion`, sliding along what it hits; steep surfaces act as upright walls.
glm::vec3 Slide(WorldImpl& im, const btConvexShape& shape, const btCollisionObject* self, int mask, glm::vec3 p,
                const glm::vec3& motion, float minWalkY, float skin, unsigned& flags) {
  glm::vec3 remaining = motion;
  for (int i = 0; i < kSlideIterations && glm::dot(remaining, remaining) > 1e-10f; ++i) {
    const float len = glm::length(remaining);
    const glm::vec3 dir = remaining / len;
    // Swept a skin further than the motion: a sweep that ends exactly touching a surface reports
    // nothing, and the next one would start inside the gap the skin should keep.
    SweepResult r = Sweep(im, shape, self, mask, p, p + dir * (len + skin));
    glm::vec3 n = r.normal;
    if (r.hit && n.y < minWalkY) {
      n.y = 0.0f;
      float nl = glm::length(n);
      n = nl > 1e-6f ? n / nl : -dir;
    }
    // Stop where the gap across the surface (not along the motion) is the skin width; from closer
    // than that, step back out to it.
    const float into = r.hit ? std::max(-glm::dot(dir, n), 0.05f) : 1.0f;
    const float travel = r.hit ? std::clamp((len + skin) * r.fraction - skin / into, -skin, len) : len;
    if (travel >= len) {
      p += remaining;
      break;
    }
    if (r.normal.y < minWalkY) flags |= kCollidedSides;
    p += dir * travel;
    glm::vec3 rest = dir * (len - std::max(travel, 0.0f));
    rest -= n * glm::dot(rest, n);
    rest.y = 0.0f;  // sideways motion never lifts the body; the step and the settle do that
    remaining = rest;
  }
  return p;
}

}  // namespace

ShapeDesc CharacterController::Shape() const {
  ShapeDesc s;
  s.kind = ShapeDesc::Kind::Capsule;
  s.center = Center;
  s.radius = Radius;
  s.height = std::max(Height, 2.0f * Radius);
  s.axis = 1;
  return s;
}

void CharacterController::SetShape(float height, float radius, const glm::vec3& center) {
  if (!std::isfinite(height) || !std::isfinite(radius) || height < 0.0f || radius < 0.0f || !Finite(center)) {
    runtime().log().Warning("physics: character shape on \"" + gameObject().name + "\" refused: bad size");
    return;
  }
  Height = height;
  Radius = radius;
  Center = center;
  if (world()) world()->RefreshCollider(*this);
}

bool CharacterController::SimpleMove(const glm::vec3& speed) {
  const float dt = runtime().time().deltaTime;
  glm::vec3 g = world() ? world()->gravity() : glm::vec3(0.0f, -9.81f, 0.0f);
  fallSpeed_ = grounded_ ? 0.0f : fallSpeed_ + g.y * dt;
  Move(glm::vec3(speed.x, 0.0f, speed.z) * dt + glm::vec3(0.0f, (fallSpeed_ + (grounded_ ? g.y * dt : 0.0f)) * dt, 0.0f));
  return grounded_;
}

unsigned CharacterController::Move(const glm::vec3& motion) {
  if (!Finite(motion)) {
    runtime().log().Warning("physics: Move on \"" + gameObject().name + "\" refused: motion is not a finite number");
    return flags_;
  }
  const float dt = runtime().time().deltaTime;
  Transform& t = transform();
  if (glm::length(motion) < MinMoveDistance) {
    velocity_ = glm::vec3(0.0f);
    return flags_;
  }
  if (world()) world()->CatchUpNewColliders();
  ColliderSlot* s = slot();
  if (!s || !s->object || !world()) {
    // Out of the world nothing stops it.
    t.SetPosition(t.position() + motion);
    velocity_ = dt > 0.0f ? motion / dt : glm::vec3(0.0f);
    grounded_ = false;
    flags_ = kCollidedNone;
    return flags_;
  }
  WorldImpl& im = world()->impl();
  const auto& shape = static_cast<const btConvexShape&>(*s->shape);
  const btCollisionObject* self = s->object.get();
  const int mask = static_cast<int>(im.matrix[gameObject().layer & 31]);
  const float skin = std::max(SkinWidth, 0.001f);
  const float minWalkY = std::cos(glm::radians(std::clamp(SlopeLimit, 0.0f, 90.0f)));
  const glm::vec3 up(0.0f, 1.0f, 0.0f);

  const glm::vec3 start = t.TransformPoint(Center);  // the capsule's centre
  glm::vec3 p = start;
  unsigned flags = kCollidedNone;
  const glm::vec3 horizontal(motion.x, 0.0f, motion.z);
  const bool walking = glm::dot(horizontal, horizontal) > 1e-12f;
  const float rise = std::max(motion.y, 0.0f);
  const float stepUp = walking ? std::max(StepOffset, 0.0f) : 0.0f;

  // 1. Up: the step height (so ledges pass under us) plus any upward motion.
  float lift = stepUp + rise;
  float lifted = 0.0f;
  if (lift > 0.0f) {
    SettleResult r = SweepVertical(im, shape, self, mask, p, -lift, minWalkY, skin);
    float travel = r.hit ? std::max(lift * r.fraction - skin, 0.0f) : lift;
    if (r.hit) flags |= kCollidedAbove;
    p += up * travel;
    lifted = travel;
  }

  // 2. Sideways, sliding along what we hit. When the lifted path is blocked, the path at foot
  // height may go further (under a low beam): take whichever does.
  unsigned sideFlags = kCollidedNone;
  glm::vec3 slid = Slide(im, shape, self, mask, p, horizontal, minWalkY, skin, sideFlags);
  if (lifted > 0.0f && (sideFlags & kCollidedSides)) {
    unsigned lowFlags = kCollidedNone;
    glm::vec3 low = Slide(im, shape, self, mask, start, horizontal, minWalkY, skin, lowFlags);
    glm::vec3 dLow = low - start, dHigh = slid - p;
    if (dLow.x * dLow.x + dLow.z * dLow.z > dHigh.x * dHigh.x + dHigh.z * dHigh.z + 1e-8f) {
      slid = low;
      sideFlags = lowFlags;
      lifted = 0.0f;
      flags &= ~kCollidedAbove;
    }
  }
  p = slid;
  flags |= sideFlags;

  // 3. Down: back over the step height, any downward motion, and (when we stood on ground and are
  // not rising) the step height again so walking down stairs and slopes keeps the feet on them.
  const float fall = std::max(-motion.y, 0.0f);
  const float snap = (grounded_ && motion.y <= 0.0f) ? std::max(StepOffset, 0.0f) : 0.0f;
  const float drop = lifted - rise + fall + snap;
  bool grounded = false;
  if (drop > 0.0f) {
    SettleResult r = SweepVertical(im, shape, self, mask, p, drop, minWalkY, skin);
    if (r.hit) {
      p -= up * std::max(drop * r.fraction - skin, 0.0f);
      flags |= kCollidedBelow;
      grounded = r.grounded;
    } else {
      p -= up * (drop - snap);
    }
  }
  // A step that lands on ground too steep to stand on was no step: stay below it.
  if (stepUp > 0.0f && !grounded && (flags & kCollidedBelow) && p.y > start.y + 1e-3f && motion.y <= 0.0f) {
    p.y = start.y;
  }

  const glm::vec3 moved = p - start;
  t.SetPosition(t.position() + moved);
  // The capsule goes where the next step's copy from the scene would put it (moving the object
  // rounds a little differently), so that copy finds nothing to do unless the object moves again.
  const glm::quat rotation = t.rotation();
  if (rotation == s->lastRotation) {
    p = t.TransformPoint(s->desc.center) + rotation * s->shapeOffset;
    s->seenVersion = t.worldVersion();
  }
  s->lastPosition = p;
  s->object->setWorldTransform(MakeTransform(p, s->lastRotation));
  im.world.updateSingleAabb(s->object.get());
  grounded_ = grounded;
  if (grounded_) fallSpeed_ = 0.0f;
  flags_ = flags;
  velocity_ = dt > 0.0f ? moved / dt : glm::vec3(0.0f);
  return flags_;
}

}  // namespace eng
