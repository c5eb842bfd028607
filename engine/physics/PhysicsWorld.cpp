// The world's bookkeeping: colliders and bodies joining and leaving, and the poses going to Bullet
// before each step and coming back after it.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <string>

#include "engine/physics/BulletBridge.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/NavMeshAgent.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleRig.h"
#include "engine/physics/WheelCollider.h"
#include "engine/runtime/Runtime.h"

namespace eng {

using namespace physics_detail;

namespace physics_detail {

// Installing this callback replaces Bullet's own group and mask test, so that test has to be made
// here too. Both sides must accept the other's layer: if either mask lacks the other's group bit,
// the pair is dropped.
bool LayerFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask)) {
    return false;
  }
  // Two static things never meet: this keeps a large level's pairs out of the narrow phase.
  auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
  auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
  // Without both client objects the static and kinematic tests below cannot be made, so the pair
  // is kept.
  if (!oa || !ob) return true;
  if (oa->isStaticObject() && ob->isStaticObject()) return false;
  // Nor do two solid things that are each static or kinematic: neither is pushed and their
  // contacts make no notice, so a walker's capsule on the ground costs no narrow phase each step.
  return !(oa->isStaticOrKinematicObject() && ob->isStaticOrKinematicObject() && oa->hasContactResponse() &&
           ob->hasContactResponse());
}

WorldImpl::WorldImpl() {
  world.getPairCache()->setOverlapFilterCallback(&filter);
  world.setGravity(btVector3(0, -9.81f, 0));
  // With this off, Bullet refreshes bounds for active objects and leaves sleeping ones alone, so
  // code that moves a sleeping object has to call updateSingleAabb itself, as SyncFromScene does.
  world.setForceUpdateAllAabbs(false);
  // Row n holds the layers that layer n may touch. All bits set means that everything collides
  // until IgnoreLayerCollision clears some.
  for (auto& row : matrix) row = ~0u;
}

// Bullet's world keeps raw pointers to objects the slots own, so they are unregistered before the
// slots free them.
WorldImpl::~WorldImpl() {
  for (auto& b : bodies) {
    if (b->inWorld) world.removeRigidBody(b->rb.get());
  }
  for (auto& c : colliders) {
    if (c->object && c->object->getBroadphaseHandle()) world.removeCollisionObject(c->object.get());
  }
}

ColliderSlot* WorldImpl::SlotOf(Collider& c) {
  for (auto& s : colliders) {
    if (s->collider == &c) return s.get();
  }
  return nullptr;
}

// Turns a Bullet object back into the collider behind it. The user index says which slot type the
// user pointer holds, so the two must be set together. For a body, childIndex picks the collider.
// With index -1 a body of one child still resolves to that child, while a body of three gives
// null, since the choice would be a guess.
ColliderSlot* WorldImpl::Resolve(const btCollisionObject* obj, int childIndex) {
  if (!obj) return nullptr;
  if (obj->getUserIndex() == kColliderSlot) return static_cast<ColliderSlot*>(obj->getUserPointer());
  if (obj->getUserIndex() == kBodySlot) {
    auto* body = static_cast<BodySlot*>(obj->getUserPointer());
    if (childIndex >= 0 && childIndex < static_cast<int>(body->children.size())) return body->children[childIndex];
    if (body->children.size() == 1) return body->children.front();
  }
  return nullptr;
}

// A collider in a compound knows its body directly. Triggers and concave colliders have their own
// object and no body link, so the collider is asked instead.
Rigidbody* WorldImpl::BodyOf(const ColliderSlot& s) {
  if (s.body) return s.body->body;
  return s.collider->attachedRigidbody();
}

// An object without a broadphase proxy is not in the world and is refused. The proxy's group is
// the single layer bit from GroupOf, so layerMask selects by layer. Triggers are told apart by
// their missing contact response, not by a look at the collider.
bool QueryFilter::Accepts(const btCollisionObject* obj) const {
  if (!obj || obj == ignore) return false;
  const btBroadphaseProxy* proxy = obj->getBroadphaseHandle();
  if (!proxy || !(proxy->m_collisionFilterGroup & layerMask)) return false;
  return hitTriggers || obj->hasContactResponse();
}

}  // namespace physics_detail

namespace {

struct Pose {
  glm::vec3 position;
  glm::quat rotation;
};

// Where a collider's own collision object sits: its centre, plus the shape's own offset.
Pose ColliderPose(const ColliderSlot& s) {
  const Transform& t = s.collider->transform();
  glm::quat r = t.rotation();
  // The centre goes through the whole transform, while shapeOffset is just rotated, so it must
  // already be in world units.
  return {t.TransformPoint(s.desc.center) + r * s.shapeOffset, r};
}

Pose ObjectPose(const Transform& t) { return {t.position(), t.rotation()}; }

// The comparison is exact on purpose of use: callers compare against stored copies of the same
// values, and a false mismatch costs no more than a repeated write.
bool SamePose(const Pose& p, const glm::vec3& pos, const glm::quat& rot) {
  return p.position == pos && p.rotation == rot;
}

// Layer 5 gives 1 << 5 = 32. Out-of-range layers wrap, so 33 lands on bit 1, and the unsigned
// shift keeps layer 31 well defined.
int GroupOf(int layer) { return static_cast<int>(1u << (layer & 31)); }

// Searches from the collider's own object upwards, so a body on the same object wins over one on a
// parent. Bodies that are not InWorld are passed over, because Attach dereferences slot_ on the
// result.
Rigidbody* NearestBody(const Collider& c) {
  for (const Transform* t = &c.transform(); t; t = t->parent()) {
    for (Rigidbody* b : t->gameObject().GetComponents<Rigidbody>()) {
      if (b->InWorld()) return b;
    }
  }
  return nullptr;
}

// Meshes and heightfields count as concave. Bullet's triangle meshes and heightfields are meant
// for unmoving objects, so Attach keeps them out of a body's compound.
bool IsConvex(const ShapeDesc& s) { return s.kind != ShapeDesc::Kind::Mesh && s.kind != ShapeDesc::Kind::Heightfield; }

}  // namespace

// ---- the world's bookkeeping ------------------------------------------------------------------

namespace physics_detail {

// Short-lived helper that moves a slot between its states: Build makes the shape, Attach puts it
// into the world, and Detach takes it out again. Bullet holds raw pointers to the shapes, so a
// slot must be detached before its shape is replaced.
struct WorldOps {
  PhysicsWorld& w;
  WorldImpl& im;

  int MaskOf(int layer) const { return static_cast<int>(im.matrix[layer & 31]); }

  // Undoes either form of attachment. For a compound child, the slot leaves the children list
  // before RebuildCompound runs, or the new compound would include it again. The slot's own shape
  // survives for a later Attach.
  void Detach(ColliderSlot& s) {
    if (s.body) {
      BodySlot& b = *s.body;
      b.children.erase(std::remove(b.children.begin(), b.children.end(), &s), b.children.end());
      s.body = nullptr;
      s.childIndex = -1;
      RebuildCompound(b);
    }
    if (s.object) {
      if (s.object->getBroadphaseHandle()) im.world.removeCollisionObject(s.object.get());
      s.object.reset();
    }
  }

  // A solid convex collider under a body becomes a child of that body's compound and gets no
  // object of its own. The rest (triggers, concave shapes, characters, colliders without a body)
  // get their own btCollisionObject, which follows the scene transform.
  void Attach(ColliderSlot& s) {
    if (!s.shape) return;
    Collider& c = *s.collider;
    s.layer = c.gameObject().layer;
    s.pendingAttach = false;
    const bool character = s.character;
    // A character is kept out of any body's compound, even with a Rigidbody on the same object or
    // above it.
    Rigidbody* rb = character ? nullptr : NearestBody(c);
    if (rb && !s.trigger && IsConvex(s.desc)) {
      BodySlot& b = *rb->slot_;
      b.children.push_back(&s);
      s.body = &b;
      RebuildCompound(b);
      return;
    }
    if (rb && !IsConvex(s.desc) && !s.trigger) {
      w.runtime().log().Warning("physics: a concave collider on \"" + c.gameObject().name +
                                "\" cannot be part of a body; it follows its object instead");
    }
    // What an agent walks around is a mover too: moving a static object every frame costs Bullet a
    // re-insert and leaves it out of the pairs with everything else that stands still.
    s.moves = character || rb != nullptr || c.gameObject().GetComponentInParent<CharacterController>() != nullptr ||
              c.gameObject().GetComponentInParent<NavMeshAgent>() != nullptr;
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(s.shape.get());
    // Bullet makes every new object static; movers must not keep that flag or the broadphase
    // would never pair them with static things.
    int flags = 0;
    if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= s.moves ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    obj->setCollisionFlags(flags);
    // Triggers and movers must keep their pairs even when the bodies around them fall asleep.
    // A solid static thing sleeps: Bullet then leaves its bounds alone every step (they cannot
    // change unless we move it, and then we update them ourselves) and skips its pairs with
    // sleeping bodies, whose contacts stand as they were.
    if (s.trigger || s.moves) {
      obj->setActivationState(DISABLE_DEACTIVATION);
    } else {
      obj->setActivationState(ISLAND_SLEEPING);
    }
    // Resolve casts this pointer back. It stays valid as the collider list grows, because the list
    // holds the slots through unique_ptr and the slots themselves do not move.
    obj->setUserPointer(&s);
    obj->setUserIndex(kColliderSlot);
    Pose p = ColliderPose(s);
    obj->setWorldTransform(MakeTransform(p.position, p.rotation));
    obj->setInterpolationWorldTransform(obj->getWorldTransform());
    // Recording the pose and version just used makes the next SyncFromScene see an unchanged
    // collider and skip it.
    s.lastPosition = p.position;
    s.lastRotation = p.rotation;
    s.seenVersion = c.transform().worldVersion();
    s.object = std::move(obj);
    im.world.addCollisionObject(s.object.get(), GroupOf(s.layer), MaskOf(s.layer));
  }

  // Takes the snapshot of shape, scale and trigger flag that SyncFromScene and CatchUpNewColliders
  // later compare with the component. A false result means there is nothing to attach.
  bool Build(ColliderSlot& s) {
    Collider& c = *s.collider;
    s.desc = c.Shape();
    s.scale = c.transform().lossyScale();
    s.trigger = c.IsTrigger;
    return BuildShape(s, s.desc, s.scale, w.runtime().log(), c.gameObject().name.c_str());
  }

  void Rebuild(ColliderSlot& s) {
    // Detaching comes first because the object or compound still points at the old shape, which
    // Build may replace.
    Detach(s);
    if (Build(s)) Attach(s);
  }

  // Children sit in the body's frame, moved so that the centre of mass is the body's origin.
  void RebuildCompound(BodySlot& b) {
    // The body leaves the world while its shape, mass and layer change, and adding it back at the
    // end registers it under the new layer and mask.
    const bool wasIn = b.inWorld;
    if (wasIn) {
      im.world.removeRigidBody(b.rb.get());
      b.inWorld = false;
    }
    Rigidbody& body = *b.body;
    const Pose bp = ObjectPose(body.transform());
    const glm::quat inv = glm::inverse(bp.rotation);
    std::vector<Pose> relative;
    glm::vec3 middle(0.0f);
    const uint32_t bodyVersion = body.transform().worldVersion();
    for (ColliderSlot* c : b.children) {
      Pose cp = ColliderPose(*c);
      // Expresses the child in the body's unscaled frame: with an unrotated body at (5,0,0), a
      // collider at (6,0,0) gets (1,0,0).
      Pose rel{inv * (cp.position - bp.position), inv * cp.rotation};
      c->lastRelative = rel.position;
      c->lastRelativeRotation = rel.rotation;
      c->seenVersion = c->collider->transform().worldVersion();
      c->seenBodyVersion = bodyVersion;
      relative.push_back(rel);
      middle += rel.position;
    }
    // The default centre of mass is the plain average of the child positions, not weighted by
    // size. Children at x = 0 and x = 2 give 1, so they sit at -1 and +1 in the compound. Without
    // children it stays at the object's origin and the division by zero is avoided.
    if (!b.children.empty()) middle /= static_cast<float>(b.children.size());
    b.com = body.centerOfMassSet_ ? body.centerOfMass_ : middle;
    // The derived centre is stored for readers but centerOfMassSet_ stays false, so the next
    // rebuild derives it afresh.
    if (!body.centerOfMassSet_) body.centerOfMass_ = middle;

    // This frees the previous compound while the body still points at it. That holds because the
    // body is out of the world and gets its new shape below before anything reads it.
    b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
    for (size_t i = 0; i < b.children.size(); ++i) {
      // The index must match the order of addChildShape, since Resolve and SyncFromScene use it to
      // find the child.
      b.children[i]->childIndex = static_cast<int>(i);
      b.compound->addChildShape(MakeTransform(relative[i].position - b.com, relative[i].rotation),
                                b.children[i]->shape.get());
    }
    btCollisionShape* shape = b.compound.get();
    if (b.children.empty()) shape = &im.placeholder;
    b.rb->setCollisionShape(shape);
    // Must follow setCollisionShape, because the inertia is calculated from the body's current
    // shape.
    ApplySettings(b);
    // A body without colliders still moves, but touches nothing.
    const int noResponse = btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.rb->setCollisionFlags(b.children.empty() ? (b.rb->getCollisionFlags() | noResponse)
                                               : (b.rb->getCollisionFlags() & ~noResponse));
    // Bullet's body origin is the centre of mass, not the object's origin. An unrotated object at
    // (0,2,0) with a centre of (0,0.5,0) puts the body at (0,2.5,0); SyncToScene subtracts the
    // same offset on the way back.
    b.rb->setWorldTransform(MakeTransform(bp.position + bp.rotation * b.com, bp.rotation));
    b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
    b.writtenPosition = bp.position;
    b.writtenRotation = bp.rotation;
    b.seenVersion = bodyVersion;
    b.layer = body.gameObject().layer;
    im.world.addRigidBody(b.rb.get(), GroupOf(b.layer), MaskOf(b.layer));
    // Bullet passes over such bodies when it hands out the world's gravity, so a value left from
    // earlier settings would go on pulling unless it is cleared.
    if (!body.UseGravity || body.IsKinematic) b.rb->setGravity(btVector3(0, 0, 0));
    b.inWorld = true;
  }

  void ApplySettings(BodySlot& b) {
    Rigidbody& body = *b.body;
    btRigidBody& rb = *b.rb;
    float mass = body.Mass;
    // Written as a negated comparison so that NaN fails too. Zero must not get through for a
    // dynamic body, since Bullet reads zero mass as immovable.
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
      w.runtime().log().Warning("physics: body on \"" + body.gameObject().name + "\" has a bad mass; using 1");
      mass = 1.0f;
    }
    int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    btVector3 inertia(0, 0, 0);
    if (body.IsKinematic) {
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      rb.setMassProps(0.0f, inertia);
      rb.setActivationState(DISABLE_DEACTIVATION);
    } else {
      rb.getCollisionShape()->calculateLocalInertia(mass, inertia);
      rb.setMassProps(mass, inertia);
      // Bullet's setActivationState will not leave DISABLE_DEACTIVATION, so a body that was
      // kinematic has to be forced back before it can sleep again.
      if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
      rb.activate(true);
    }
    // Written after setMassProps, which marks a body of zero mass as static. Writing the flags
    // last leaves a kinematic body kinematic and not both.
    rb.setCollisionFlags(flags);
    rb.setFlags(body.UseGravity ? (rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY) : (rb.getFlags() | BT_DISABLE_WORLD_GRAVITY));
    // Bullet scales velocity by (1 - damping)^dt, so this mapping gives a decay of exp(-drag *
    // dt). Drag 1 becomes a damping of about 0.632, leaving about 0.368 of the speed after one
    // second; zero or negative drag gives none.
    auto damping = [](float drag) { return std::clamp(1.0f - std::exp(-std::max(drag, 0.0f)), 0.0f, 1.0f); };
    rb.setDamping(damping(std::isfinite(body.Drag) ? body.Drag : 0.0f),
                  damping(std::isfinite(body.AngularDrag) ? body.AngularDrag : 0.0f));
    rb.setAngularFactor(body.FreezeRotation ? 0.0f : 1.0f);
    rb.updateInertiaTensor();
  }
};

}  // namespace physics_detail

// ---- the module -------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Runtime& rt) : rt_(rt), impl_(std::make_unique<WorldImpl>()) {}

PhysicsWorld::~PhysicsWorld() {
  // Components that outlive the world (a module removed early) must not reach back into it.
  for (auto& s : impl_->colliders) {
    s->collider->slot_ = nullptr;
    s->collider->world_ = nullptr;
  }
  for (auto& b : impl_->bodies) {
    b->body->slot_ = nullptr;
    b->body->world_ = nullptr;
  }
  // The world does not own wheels. It clears their back pointer and registered flag so that they
  // can join another world.
  for (WheelCollider* wc : impl_->wheels) {
    wc->world_ = nullptr;
    wc->registered_ = false;
  }
}

void PhysicsWorld::Shutdown() {}

glm::vec3 PhysicsWorld::gravity() const { return ToGlm(impl_->world.getGravity()); }

void PhysicsWorld::SetGravity(const glm::vec3& g) {
  // A NaN or infinite component would spread into the velocities and then the poses of falling
  // bodies.
  if (!Finite(g)) {
    rt_.log().Warning("physics: gravity must be finite; kept as it was");
    return;
  }
  impl_->world.setGravity(ToBt(g));
  for (auto& b : impl_->bodies) {
    if (!b->body->UseGravity || b->body->IsKinematic) b->rb->setGravity(btVector3(0, 0, 0));
    b->rb->activate(true);
  }
}

// Keeps the matrix symmetric: ignoring 3 and 5 clears bit 5 in row 3 and bit 3 in row 5.
void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || b < 0 || a >= kMaxLayers || b >= kMaxLayers) {
    rt_.log().Warning("physics: IgnoreLayerCollision with a layer outside 0..31");
    return;
  }
  auto set = [&](int row, int col) {
    if (ignore) {
      impl_->matrix[row] &= ~(1u << col);
    } else {
      impl_->matrix[row] |= (1u << col);
    }
  };
  set(a, b);
  set(b, a);
  // Existing objects pick up their new rows; pairs the matrix now forbids are dropped.
  auto& im = *impl_;
  auto refilter = [&](btCollisionObject* obj, int layer) {
    // Objects outside the world need no update, as they take their mask from the matrix when they
    // are added.
    if (!obj || !obj->getBroadphaseHandle()) return;
    obj->getBroadphaseHandle()->m_collisionFilterMask = static_cast<int>(im.matrix[layer & 31]);
    im.world.getPairCache()->cleanProxyFromPairs(obj->getBroadphaseHandle(), &im.dispatcher);
  };
  for (auto& s : im.colliders) refilter(s->object.get(), s->layer);
  for (auto& bs : im.bodies) refilter(bs->inWorld ? bs->rb.get() : nullptr, bs->layer);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || b < 0 || a >= kMaxLayers || b >= kMaxLayers) return false;
  // Reading one row is enough because IgnoreLayerCollision writes both.
  return !(impl_->matrix[a] & (1u << b));
}

size_t PhysicsWorld::ColliderCount() const {
  size_t n = 0;
  // A registered collider whose shape could not be built is not counted.
  for (auto& s : impl_->colliders) n += s->shape != nullptr;
  return n;
}

size_t PhysicsWorld::BodyCount() const { return impl_->bodies.size(); }

void PhysicsWorld::Add(Collider& c) {
  if (c.slot_) return;
  auto slot = std::make_unique<ColliderSlot>();
  slot->collider = &c;
  slot->transform = &c.transform();
  slot->owner = &c.gameObject();
  slot->character = dynamic_cast<CharacterController*>(&c) != nullptr;
  // The order number outlives the slot: Remove and Forget copy it to end the collider's pairs once
  // the slot has left the list.
  slot->order = impl_->nextOrder++;
  c.slot_ = slot.get();
  c.world_ = this;
  ColliderSlot& s = *slot;
  impl_->colliders.push_back(std::move(slot));
  impl_->fresh.push_back(&s);
  WorldOps ops{*this, *impl_};
  // If the build fails the slot stays registered without an object, and SyncFromScene tries again
  // when the shape description changes.
  if (ops.Build(s)) ops.Attach(s);
}

// Brings colliders added since the last step up to date before a caller such as StaticGeometry
// reads the world, because their fields may have been set after Add took its snapshot. Older
// colliders wait for SyncFromScene.
void PhysicsWorld::CatchUpNewColliders() {
  auto& im = *impl_;
  if (im.fresh.empty()) return;
  std::vector<ColliderSlot*> fresh;
  fresh.swap(im.fresh);
  WorldOps ops{*this, im};
  for (ColliderSlot* s : fresh) {
    Collider& c = *s->collider;
    const bool moved = s->object && ColliderPose(*s).position != s->lastPosition;
    if (moved || c.Shape() != s->desc || c.transform().lossyScale() != s->scale || c.IsTrigger != s->trigger ||
        c.gameObject().layer != s->layer) {
      ops.Rebuild(*s);
    }
  }
  im.fresh = std::move(fresh);  // still fresh until the step: they may change again this frame
}

void PhysicsWorld::RefreshCollider(Collider& c) {
  if (!c.slot_) return;
  WorldOps{*this, *impl_}.Rebuild(*c.slot_);
}

void PhysicsWorld::Add(Rigidbody& b) {
  if (b.slot_) return;
  auto slot = std::make_unique<BodySlot>();
  slot->body = &b;
  // Mass 1 and the null shape are fillers that RebuildCompound replaces before the body enters the
  // world. There is no motion state, since SyncFromScene and SyncToScene copy the poses.
  btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, nullptr);
  slot->rb = std::make_unique<btRigidBody>(info);
  slot->rb->setUserPointer(slot.get());
  slot->rb->setUserIndex(kBodySlot);
  b.slot_ = slot.get();
  b.world_ = this;
  BodySlot& bs = *slot;
  impl_->bodies.push_back(std::move(slot));
  ++impl_->bodyVersion;
  // The body gathers the solid colliders that now belong to it.
  WorldOps ops{*this, *impl_};
  for (auto& s : impl_->colliders) {
    if (s->shape && !s->body && !s->trigger && IsConvex(s->desc) && NearestBody(*s->collider) == &b &&
        !s->character) {
      // The collider gives up its own object and is linked by hand, not through Attach, so the
      // compound is built once after the loop and not once per collider.
      ops.Detach(*s);
      s->body = &bs;
      bs.children.push_back(s.get());
    } else if (s->shape && !s->body && NearestBody(*s->collider) == &b) {
      ops.Rebuild(*s);  // a trigger under the body now moves with it
    }
  }
  ops.RebuildCompound(bs);
  // Hands over velocities kept on the component, including those Remove saved, so a body that
  // leaves and returns keeps its motion.
  bs.rb->setLinearVelocity(ToBt(b.pendingVelocity_));
  bs.rb->setAngularVelocity(ToBt(b.pendingAngularVelocity_));
}

void PhysicsWorld::RefreshBody(Rigidbody& b) {
  if (!b.slot_) return;
  BodySlot& bs = *b.slot_;
  btVector3 v = bs.rb->getLinearVelocity(), w = bs.rb->getAngularVelocity();
  WorldOps{*this, *impl_}.RebuildCompound(bs);
  // A kinematic body does not get its old velocity back, because its motion comes from its
  // object's transform.
  if (!b.IsKinematic) {
    bs.rb->setLinearVelocity(v);
    bs.rb->setAngularVelocity(w);
  }
}

void PhysicsWorld::Remove(Rigidbody& b) {
  if (!b.slot_) return;
  BodySlot* bs = b.slot_;
  auto& im = *impl_;
  // Saved on the component before the slot goes, so that a later Add can restore them.
  b.pendingVelocity_ = ToGlm(bs->rb->getLinearVelocity());
  b.pendingAngularVelocity_ = ToGlm(bs->rb->getAngularVelocity());
  if (bs->inWorld) im.world.removeRigidBody(bs->rb.get());
  bs->inWorld = false;
  std::vector<ColliderSlot*> orphans = bs->children;
  b.slot_ = nullptr;
  ++im.bodyVersion;
  WorldOps ops{*this, im};
  for (ColliderSlot* s : orphans) {
    // Links are cleared directly because Detach would rebuild the dying body's compound for each
    // child.
    s->body = nullptr;
    s->childIndex = -1;
  }
  auto it = std::find_if(im.bodies.begin(), im.bodies.end(), [&](auto& p) { return p.get() == bs; });
  // The slot leaves the list but stays alive until the function returns, while the orphans are
  // attached elsewhere.
  std::unique_ptr<BodySlot> dying = std::move(*it);
  im.bodies.erase(it);
  // Its colliders stay where they are and follow their objects (or a body further up).
  for (ColliderSlot* s : orphans) ops.Attach(*s);
  for (auto& s : im.colliders) {
    // Triggers and concave colliders that followed this body may now be static or belong to a body
    // higher up, so their flags are worked out again.
    if (s->object && s->moves && !s->character) ops.Rebuild(*s);
  }
}

void PhysicsWorld::Add(WheelCollider& wc) {
  if (wc.registered_) return;
  wc.registered_ = true;
  wc.world_ = this;
  impl_->wheels.push_back(&wc);
}

void PhysicsWorld::Remove(WheelCollider& wc) {
  if (!wc.registered_) return;
  wc.registered_ = false;
  wc.grounded_ = false;
  auto& list = impl_->wheels;
  list.erase(std::remove(list.begin(), list.end(), &wc), list.end());
}

// The order matters: scene edits reach Bullet before the step, and results reach the transforms
// before contact notices go out, so receivers see the new poses. A zero, negative or NaN dt does
// nothing.
void PhysicsWorld::FixedStep(float dt) {
  if (!(dt > 0.0f)) return;
  impl_->lastDt = dt;
  // SyncFromScene checks all colliders itself, so the list of new ones has served its purpose.
  impl_->fresh.clear();
  SyncFromScene();
  UpdateVehicles(dt);
  // Taken before the solver runs, since the step changes velocities on contact.
  for (auto& b : impl_->bodies) b->preStepVelocity = ToGlm(b->rb->getLinearVelocity());
  // With zero substeps allowed, Bullet advances by exactly dt in one step and does no accumulation
  // or interpolation of its own.
  impl_->world.stepSimulation(dt, 0, dt);
  SyncToScene();
  ReadVehicles(dt);
  SendContactNotices();
}

void PhysicsWorld::SyncFromScene() {
  auto& im = *impl_;
  WorldOps ops{*this, im};
  for (size_t i = 0; i < im.colliders.size(); ++i) {
    const size_t count = im.colliders.size();
    // Each check below reads the slot, its collider, object and transform, which lie all over the
    // heap: ask for the ones a few slots ahead early, so their reads overlap rather than queue.
    constexpr size_t kAhead = 4;
    if (i + 2 * kAhead < count) __builtin_prefetch(im.colliders[i + 2 * kAhead].get());
    if (i + kAhead < count) {
      const ColliderSlot& ahead = *im.colliders[i + kAhead];
      __builtin_prefetch(ahead.collider);
      __builtin_prefetch(ahead.transform);
      __builtin_prefetch(&ahead.owner->layer);
    }
    ColliderSlot& s = *im.colliders[i];
    Collider& c = *s.collider;
    const Transform& t = *s.transform;
    // Most colliders never move: an unchanged world version says their pose and scale stand.
    const uint32_t version = t.worldVersion();
    const bool moved = version != s.seenVersion;
    // Scale is read just when the transform has changed. The trigger flag and shape are plain
    // settings that do not touch the world version, so they are compared on each step.
    if (s.pendingAttach || c.IsTrigger != s.trigger || (moved && t.lossyScale() != s.scale) || c.Shape() != s.desc) {
      ops.Rebuild(s);
      continue;
    }
    if (!s.shape) continue;
    if (s.object) {
      if (s.owner->layer != s.layer) {
        ops.Rebuild(s);
        continue;
      }
      if (!moved) continue;
      s.seenVersion = version;
      Pose p = ColliderPose(s);
      if (!SamePose(p, s.lastPosition, s.lastRotation)) {
        s.object->setWorldTransform(MakeTransform(p.position, p.rotation));
        s.lastPosition = p.position;
        s.lastRotation = p.rotation;
        // A static thing moved by hand no longer sleeps: its pairs with sleeping bodies must see it go.
        if (s.object->getActivationState() == ISLAND_SLEEPING) s.object->forceActivationState(ACTIVE_TAG);
        im.world.updateSingleAabb(s.object.get());
      }
    } else if (s.body && &c.gameObject() != &s.body->body->gameObject()) {
      // A child collider moved within its body (an animated part): move the compound child.
      const Transform& bt = s.body->body->transform();
      const uint32_t bodyVersion = bt.worldVersion();
      // Both versions count, because moving either the part or the body can change the relative
      // pose.
      if (!moved && bodyVersion == s.seenBodyVersion) continue;
      s.seenVersion = version;
      s.seenBodyVersion = bodyVersion;
      glm::quat inv = glm::inverse(bt.rotation());
      Pose cp = ColliderPose(s);
      glm::vec3 rel = inv * (cp.position - bt.position());
      glm::quat relRot = inv * cp.rotation;
      if (rel != s.lastRelative || relRot != s.lastRelativeRotation) {
        s.lastRelative = rel;
        s.lastRelativeRotation = relRot;
        // The child is stored relative to the centre of mass, as in RebuildCompound. The centre
        // itself is not derived again here, so an animated part does not shift it.
        s.body->compound->updateChildTransform(s.childIndex, MakeTransform(rel - s.body->com, relRot), true);
      }
    } else {
      s.seenVersion = version;
    }
  }
  for (auto& bp : im.bodies) {
    BodySlot& b = *bp;
    Rigidbody& body = *b.body;
    if (b.dirty || body.gameObject().layer != b.layer) {
      b.dirty = false;
      RefreshBody(body);
      continue;
    }
    const uint32_t version = body.transform().worldVersion();
    if (version == b.seenVersion) continue;
    b.seenVersion = version;
    Pose p = ObjectPose(body.transform());
    // The comparison is with the pose last exchanged with Bullet, so a version change that left
    // the pose alone does not disturb the body.
    if (SamePose(p, b.writtenPosition, b.writtenRotation)) continue;
    btTransform t = MakeTransform(p.position + p.rotation * b.com, p.rotation);
    b.rb->setWorldTransform(t);
    // A kinematic body keeps its old interpolation transform, because Bullet derives its velocity
    // from the difference between the two. Overwriting it would make a moving platform look still
    // to what it touches.
    if (!body.IsKinematic) {
      // The object was moved by hand: the body jumps there and keeps its velocity.
      b.rb->setInterpolationWorldTransform(t);
      b.rb->activate(true);
      im.world.updateSingleAabb(b.rb.get());
    }
    b.writtenPosition = p.position;
    b.writtenRotation = p.rotation;
  }
}

void PhysicsWorld::SyncToScene() {
  auto& im = *impl_;
  for (auto& bp : im.bodies) {
    BodySlot& b = *bp;
    if (b.body->IsKinematic || !b.inWorld) continue;
    const btTransform& t = b.rb->getWorldTransform();
    glm::quat r = ToGlm(t.getRotation());
    glm::vec3 p = ToGlm(t.getOrigin()) - r * b.com;
    Transform& tr = b.body->transform();
    // A body at rest is not written, which leaves its transform version alone and spares its
    // followers a recheck.
    if (SamePose({p, r}, b.writtenPosition, b.writtenRotation)) continue;
    tr.SetPositionAndRotation(p, r);
    // Read back from the transform and not taken from p and r, since conversion through a parent
    // can round the values and SamePose is exact.
    b.writtenPosition = tr.position();
    b.writtenRotation = tr.rotation();
    // What the body wrote is no change to copy back before the next step.
    b.seenVersion = tr.worldVersion();
  }
  // Triggers and other followers of a body move with it in the same step.
  for (auto& sp : im.colliders) {
    ColliderSlot& s = *sp;
    // Characters are left out here; SyncFromScene places their objects before the step.
    if (!s.object || !s.moves || s.character) continue;
    const uint32_t version = s.collider->transform().worldVersion();
    if (version == s.seenVersion) continue;
    s.seenVersion = version;
    Pose p = ColliderPose(s);
    if (SamePose(p, s.lastPosition, s.lastRotation)) continue;
    s.object->setWorldTransform(MakeTransform(p.position, p.rotation));
    s.lastPosition = p.position;
    s.lastRotation = p.rotation;
    im.world.updateSingleAabb(s.object.get());
  }
}

WorldTriangles PhysicsWorld::StaticGeometry(int layerMask) {
  CatchUpNewColliders();
  WorldTriangles out;
  for (auto& s : impl_->colliders) {
    // Compound children have no object of their own, so this test leaves out the solid parts of
    // bodies, along with triggers, movers and layers outside the mask.
    if (!s->object || s->trigger || s->moves || !(GroupOf(s->layer) & layerMask)) continue;
    AppendTriangles(*s, s->object->getWorldTransform(), out.vertices, out.indices);
  }
  return out;
}

}  // namespace eng

namespace eng {

void PhysicsWorld::Remove(Collider& c) {
  if (!c.slot_) return;
  ColliderSlot* s = c.slot_;
  const uint64_t order = s->order;
  // The fresh list holds raw slot pointers, so the entry must go before the slot is freed.
  std::erase(impl_->fresh, s);
  WorldOps{*this, *impl_}.Detach(*s);
  c.slot_ = nullptr;
  auto& list = impl_->colliders;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == s; });
  std::unique_ptr<ColliderSlot> dying = std::move(*it);
  list.erase(it);
  EndPairsOf(order, true);
}

// Unlike Remove, this does not rebuild the body's compound on the spot, which would read the
// transforms of the body and its other colliders. It cuts the links and leaves the rebuild to the
// next SyncFromScene.
void PhysicsWorld::Forget(Collider& c) {
  if (!c.slot_) return;
  ColliderSlot* s = c.slot_;
  auto& im = *impl_;
  std::erase(im.fresh, s);
  if (s->object && s->object->getBroadphaseHandle()) im.world.removeCollisionObject(s->object.get());
  if (s->body) {
    auto& kids = s->body->children;
    kids.erase(std::remove(kids.begin(), kids.end(), s), kids.end());
    // The later children have shifted down by one, so their indices are renumbered to keep
    // matching the list.
    for (size_t i = 0; i < kids.size(); ++i) kids[i]->childIndex = static_cast<int>(i);
    // The compound still points at this shape: take the body out until it is rebuilt.
    if (s->body->inWorld) {
      im.world.removeRigidBody(s->body->rb.get());
      s->body->inWorld = false;
    }
    s->body->compound.reset();
    // The body must not keep pointing at the compound just freed; the placeholder stands in until
    // the dirty flag brings a rebuild.
    s->body->rb->setCollisionShape(&im.placeholder);
    s->body->dirty = true;
  }
  c.slot_ = nullptr;
  const uint64_t order = s->order;
  auto it = std::find_if(im.colliders.begin(), im.colliders.end(), [&](auto& p) { return p.get() == s; });
  im.colliders.erase(it);
  EndPairsOf(order, false);
}

// The deferred counterpart of Remove: velocities are not saved, and the children are marked
// pendingAttach so that the next SyncFromScene rebuilds them under another body or on their own.
// Until then they have no presence in the Bullet world.
void PhysicsWorld::Forget(Rigidbody& b) {
  if (!b.slot_) return;
  BodySlot* bs = b.slot_;
  auto& im = *impl_;
  if (bs->inWorld) im.world.removeRigidBody(bs->rb.get());
  for (ColliderSlot* s : bs->children) {
    s->body = nullptr;
    s->childIndex = -1;
    s->pendingAttach = true;
  }
  b.slot_ = nullptr;
  ++im.bodyVersion;
  auto it = std::find_if(im.bodies.begin(), im.bodies.end(), [&](auto& p) { return p.get() == bs; });
  im.bodies.erase(it);
}

}  // namespace eng
