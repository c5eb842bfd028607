/*
 * Puts a body into its device's PhysicsWorld while enabled and passes velocity, force and settings
 * calls on to the Bullet body behind slot_. While slot_ is null, velocities are kept in the
 * pending fields and forces are dropped. Vectors given to the setters and the Add calls go through
 * ValidVector first, so a NaN or an infinity is logged and goes no further. Settings changes ask
 * the world for a RefreshBody, except SetDrag, which writes straight to the Bullet body.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/BulletBridge.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/runtime/Runtime.h"

namespace eng {

using namespace physics_detail;

// Forget instead of Remove, because the scene may be dying along with this component.
Rigidbody::~Rigidbody() {
  if (world_) world_->Forget(*this);
}

void Rigidbody::OnEnable() {
  PhysicsWorld* w = runtime().GetModule<PhysicsWorld>();
  if (!w) {
    runtime().log().Warning("physics: \"" + gameObject().name + "\" has a Rigidbody but the device has no PhysicsWorld");
    return;
  }
  w->Add(*this);
}

void Rigidbody::OnDisable() {
  if (world_) world_->Remove(*this);
}

bool Rigidbody::ValidVector(const glm::vec3& v, const char* what) const {
  if (Finite(v)) return true;
  runtime().log().Warning(std::string("physics: ") + what + " on \"" + gameObject().name +
                          "\" refused: not a finite number");
  return false;
}

glm::vec3 Rigidbody::velocity() const { return slot_ ? ToGlm(slot_->rb->getLinearVelocity()) : pendingVelocity_; }

void Rigidbody::SetVelocity(const glm::vec3& v) {
  if (!ValidVector(v, "velocity")) return;
  // Stored before the early return, so a velocity set before the body has a slot is not lost:
  // velocity() returns this value until then.
  pendingVelocity_ = v;
  if (!slot_ || IsKinematic) return;
  slot_->rb->setLinearVelocity(ToBt(v));
  // Bullet does not move a sleeping body, so without the wake-up the new velocity would have no
  // effect.
  slot_->rb->activate(true);
}

glm::vec3 Rigidbody::angularVelocity() const {
  return slot_ ? ToGlm(slot_->rb->getAngularVelocity()) : pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
  if (!ValidVector(w, "angular velocity")) return;
  pendingAngularVelocity_ = w;
  if (!slot_ || IsKinematic) return;
  slot_->rb->setAngularVelocity(ToBt(w));
  slot_->rb->activate(true);
}

void Rigidbody::ApplySettings() {
  if (world_) world_->RefreshBody(*this);
}

void Rigidbody::SetKinematic(bool kinematic) {
  // Writing IsKinematic directly and then calling this with the same value returns here without a
  // refresh; after a direct write, call ApplySettings.
  if (IsKinematic == kinematic) return;
  IsKinematic = kinematic;
  ApplySettings();
}

void Rigidbody::SetDrag(float drag) {
  if (!std::isfinite(drag) || drag < 0.0f) {
    runtime().log().Warning("physics: drag on \"" + gameObject().name + "\" refused: must be finite and not negative");
    return;
  }
  Drag = drag;
  if (!slot_) return;
  // Bullet scales the velocity by (1 - damping)^dt, so this damping gives a decay of exp(-Drag *
  // dt) at any step length: Drag 1 becomes about 0.632, Drag 0 stays 0. setDamping sets both
  // values, so the angular one is passed back unchanged.
  slot_->rb->setDamping(std::clamp(1.0f - std::exp(-Drag), 0.0f, 1.0f), slot_->rb->getAngularDamping());
}

void Rigidbody::SetCenterOfMass(const glm::vec3& local) {
  if (!ValidVector(local, "centre of mass")) return;
  centerOfMass_ = local;
  centerOfMassSet_ = true;
  ApplySettings();
}

void Rigidbody::ResetCenterOfMass() {
  centerOfMassSet_ = false;
  ApplySettings();
}

glm::vec3 Rigidbody::worldCenterOfMass() const {
  // Bullet keeps a body's origin at its centre of mass. Without a slot, the stored local centre is
  // rotated and moved but not scaled.
  if (slot_) return ToGlm(slot_->rb->getWorldTransform().getOrigin());
  return transform().position() + transform().rotation() * centerOfMass_;
}

glm::vec3 Rigidbody::GetPointVelocity(const glm::vec3& worldPoint) const {
  if (!slot_) return pendingVelocity_;
  const btRigidBody& rb = *slot_->rb;
  // Bullet takes the point as a world-axis offset from the centre of mass and returns v + w x
  // offset: a spin of 2 about y at offset 3 along x adds 6 along -z.
  return ToGlm(rb.getVelocityInLocalPoint(ToBt(worldPoint) - rb.getWorldTransform().getOrigin()));
}

namespace {

// Turns a force of any mode into what it does over one fixed step: a force to accumulate, or an
// impulse to apply at once.
struct Push {
  btVector3 force{0, 0, 0};
  btVector3 impulse{0, 0, 0};
};

// Bullet divides by the mass, so the two mass-independent modes multiply by it first: a
// VelocityChange of 5 on a mass of 10 becomes an impulse of 50. The member not chosen stays zero,
// which lets callers apply both.
Push ToPush(const glm::vec3& f, ForceMode mode, float mass) {
  Push p;
  switch (mode) {
    case ForceMode::Force: p.force = ToBt(f); break;
    case ForceMode::Acceleration: p.force = ToBt(f * mass); break;
    case ForceMode::Impulse: p.impulse = ToBt(f); break;
    case ForceMode::VelocityChange: p.impulse = ToBt(f * mass); break;
  }
  return p;
}

}  // namespace

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  if (!ValidVector(force, "force")) return;
  // Leaving here for kinematic bodies also keeps them from the division below, which is infinite
  // for an inverse mass of zero.
  if (!slot_ || IsKinematic) return;
  btRigidBody& rb = *slot_->rb;
  Push p = ToPush(force, mode, 1.0f / rb.getInvMass());
  rb.applyCentralForce(p.force);
  rb.applyCentralImpulse(p.impulse);
  rb.activate(true);
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode) {
  if (!ValidVector(force, "force") || !ValidVector(worldPoint, "force position")) return;
  if (!slot_ || IsKinematic) return;
  btRigidBody& rb = *slot_->rb;
  // Bullet wants the offset from the centre of mass, not the world point; a push off centre also
  // turns the body.
  btVector3 rel = ToBt(worldPoint) - rb.getWorldTransform().getOrigin();
  Push p = ToPush(force, mode, 1.0f / rb.getInvMass());
  rb.applyForce(p.force, rel);
  rb.applyImpulse(p.impulse, rel);
  rb.activate(true);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
  if (!ValidVector(torque, "torque")) return;
  if (!slot_ || IsKinematic) return;
  btRigidBody& rb = *slot_->rb;
  switch (mode) {
    case ForceMode::Force: rb.applyTorque(ToBt(torque)); break;
    case ForceMode::Impulse: rb.applyTorqueImpulse(ToBt(torque)); break;
    case ForceMode::Acceleration:
    case ForceMode::VelocityChange: {
      // Scaled by the inertia so every body turns alike, whatever its size.
      btVector3 inertiaTorque = rb.getInvInertiaTensorWorld().inverse() * ToBt(torque);
      if (mode == ForceMode::Acceleration) {
        rb.applyTorque(inertiaTorque);
      } else {
        rb.applyTorqueImpulse(inertiaTorque);
      }
      break;
    }
  }
  rb.activate(true);
}

void Rigidbody::AddExplosionForce(float force, const glm::vec3& center, float radius, float upwardsModifier,
                                  ForceMode mode) {
  if (!ValidVector(center, "explosion centre")) return;
  if (!std::isfinite(force) || !std::isfinite(radius) || !std::isfinite(upwardsModifier) || radius < 0.0f) {
    runtime().log().Warning("physics: explosion on \"" + gameObject().name + "\" refused: bad force or radius");
    return;
  }
  if (!slot_ || IsKinematic) return;
  const glm::vec3 bodyCenter = worldCenterOfMass();
  // Only the direction uses this lowered origin. The range check and the falloff use the real
  // centre: force 100 and radius 10 on a body 4 away give a push of 60.
  const glm::vec3 origin = center - glm::vec3(0.0f, upwardsModifier, 0.0f);
  glm::vec3 away = bodyCenter - origin;
  const float distance = glm::length(bodyCenter - center);
  // A radius of 0 means no limit and no falloff, so the full force acts at any distance.
  if (radius > 0.0f && distance > radius) return;
  const float falloff = radius > 0.0f ? 1.0f - distance / radius : 1.0f;
  const float len = glm::length(away);
  // A body right at the origin has no direction to be pushed in, so it goes straight up instead of
  // dividing by zero.
  glm::vec3 dir = len > 1e-6f ? away / len : glm::vec3(0.0f, 1.0f, 0.0f);
  AddForce(dir * force * falloff, mode);
}

bool Rigidbody::IsSleeping() const { return slot_ && !slot_->rb->isActive(); }

void Rigidbody::WakeUp() {
  if (slot_) slot_->rb->activate(true);
}

}  // namespace eng
