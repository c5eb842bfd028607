/*
 * Ties a collider to the device's PhysicsWorld while it is enabled, and answers queries about it
 * from its slot. Enabling hands it to the world; disabling or destroying it takes it out again
 * through world_. A collider in the world has either a collision object of its own or a place in a
 * body's compound, and the queries pick their path by that. With no PhysicsWorld it only logs a
 * warning and stays out.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/BulletBridge.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Runtime.h"

namespace eng {

using namespace physics_detail;

Collider::~Collider() {
  if (world_) world_->Forget(*this);
}

void Collider::OnEnable() {
  PhysicsWorld* w = runtime().GetModule<PhysicsWorld>();
  if (!w) {
    runtime().log().Warning("physics: \"" + gameObject().name + "\" has a collider but the device has no PhysicsWorld");
    return;
  }
  w->Add(*this);
}

void Collider::OnDisable() {
  if (world_) world_->Remove(*this);
}

bool Collider::InWorld() const { return slot_ && slot_->shape && (slot_->object || slot_->body); }

Rigidbody* physics_detail::BodyInWorldAbove(const Transform& from) {
  // Asked for every collider in every step's notices: an exact type test by the registered type
  // (one pointer compare), not a cast or a type_info compare (a string compare) of each component.
  static const TypeInfo* const kBody = &TypeInfoFor<Rigidbody>();
  // The walk starts at the object itself, so its own body wins over a parent's. A body that is not
  // in the world is passed over and the search goes on upwards.
  for (const Transform* t = &from; t; t = t->parent()) {
    for (const auto& owned : t->gameObject().components()) {
      Component& c = *owned;
      if (c.Type() != kBody || !c.IsAlive()) continue;
      auto* b = static_cast<Rigidbody*>(&c);
      if (b->InWorld()) return b;
    }
  }
  return nullptr;
}

Rigidbody* Collider::attachedRigidbody() const {
  if (slot_ && slot_->body) return slot_->body->body;
  return physics_detail::BodyInWorldAbove(transform());
}

void Collider::Bounds(glm::vec3& min, glm::vec3& max) const {
  min = glm::vec3(1.0f);
  max = glm::vec3(-1.0f);
  if (!InWorld()) return;
  btVector3 lo, hi;
  if (slot_->object) {
    slot_->shape->getAabb(slot_->object->getWorldTransform(), lo, hi);
  } else {
    const btRigidBody& rb = *slot_->body->rb;
    // A compound child stores its transform relative to the body, so the two are multiplied.
    // Unrotated, a body at x = 10 with a child at x = 2 puts the box around x = 12.
    btTransform child = slot_->body->compound->getChildTransform(slot_->childIndex);
    slot_->shape->getAabb(rb.getWorldTransform() * child, lo, hi);
  }
  min = ToGlm(lo);
  max = ToGlm(hi);
}

void Collider::SetTrigger(bool trigger) {
  if (IsTrigger == trigger) return;
  IsTrigger = trigger;
  if (world_ && slot_) world_->RefreshCollider(*this);
}

}  // namespace eng
