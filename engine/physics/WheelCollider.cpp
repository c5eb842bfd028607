/*
 * Registers the wheel with the PhysicsWorld while enabled and reports the contact state held in
 * its private fields.
 */
#include "engine/physics/WheelCollider.h"

#include "engine/physics/BulletBridge.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Runtime.h"

namespace eng {

// Covers a wheel destroyed while still in the world, which must not keep a pointer to it.
WheelCollider::~WheelCollider() {
  if (world_) world_->Remove(*this);
}

void WheelCollider::OnEnable() {
  PhysicsWorld* w = runtime().GetModule<PhysicsWorld>();
  if (!w) {
    runtime().log().Warning("physics: \"" + gameObject().name + "\" has a wheel but the device has no PhysicsWorld");
    return;
  }
  w->Add(*this);
}

void WheelCollider::OnDisable() {
  if (world_) world_->Remove(*this);
}

// Both flags are needed, so a leftover grounded_ does not count once the wheel is unregistered.
bool WheelCollider::isGrounded() const { return registered_ && grounded_; }

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  if (!isGrounded()) return false;
  hit = hit_;
  return true;
}

Rigidbody* WheelCollider::attachedRigidbody() const { return physics_detail::BodyInWorldAbove(transform()); }

}  // namespace eng
