/*
 * Acts as an anti-roll bar: each physics step it compares how far the two suspensions hang out and
 * turns the difference into opposite forces at the grounded wheels.
 */
#include "vehicles/AntiRoll.h"

#include <cmath>

#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/Transform.h"

namespace game {

float AntiRoll::Travel(const eng::WheelCollider& wheel) {
  eng::WheelHit hit;
  if (!wheel.GetGroundHit(hit)) return 1.0f;
  // Mended: a suspension without travel would divide by zero; it counts as hanging fully out.
  if (!(wheel.SuspensionDistance > 0.0f)) return 1.0f;
  const float local = wheel.transform().InverseTransformPoint(hit.point).y;
  // A contact 0.45 below the wheel's origin, with radius 0.35 and suspension 0.2, gives 0.5: half
  // out.
  return (-local - wheel.Radius) / wheel.SuspensionDistance;
}

void AntiRoll::FixedUpdate() {
  eng::WheelCollider* left = WheelL.Get();
  eng::WheelCollider* right = WheelR.Get();
  if (!left || !right) return;
  eng::Rigidbody* body = left->attachedRigidbody();
  if (!body) return;
  // With travels of 0.2 left and 0.6 right the force is -2000, so the compressed left side is
  // pushed up and the right side down.
  const float force = (Travel(*left) - Travel(*right)) * antiRoll;
  if (!std::isfinite(force)) return;
  if (left->isGrounded()) body->AddForceAtPosition(left->transform().up() * -force, left->transform().position());
  if (right->isGrounded()) body->AddForceAtPosition(right->transform().up() * force, right->transform().position());
}

}  // namespace game
