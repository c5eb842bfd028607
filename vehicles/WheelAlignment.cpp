/*
 * Each frame, casts a ray from the wheel's centre down the suspension and puts the model one
 * radius above the hit, or at full droop when nothing is hit, then applies steering and the roll
 * gathered so far. A car off layer 0 masks out its own shell by layer; one on layer 0 goes through
 * GroundUnder, which skips hits on its own body.
 */
#include "vehicles/WheelAlignment.h"

#include <cmath>

#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/runtime/MathUtil.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace game {

bool WheelAlignment::GroundUnder(eng::WheelCollider& wheel, const glm::vec3& centre, const glm::vec3& up, float length,
                                 eng::RaycastHit& out) {
  // A car on the default layer shares it with the ground: walk the hits past its own shell.
  if (!ownBody_) ownBody_ = wheel.attachedRigidbody();
  eng::Rigidbody* own = ownBody_.Get();
  for (const eng::RaycastHit& hit : eng::Physics::RaycastAllSorted(centre, -up, length, eng::kDefaultRaycastLayers,
                                                                   eng::QueryTriggers::Ignore)) {
    if (own && hit.rigidbody.Get() == own) continue;
    out = hit;
    return true;
  }
  return false;
}

void WheelAlignment::Update() {
  eng::WheelCollider* wheel = CorrespondingCollider.Get();
  if (!wheel) return;
  const eng::Transform& c = wheel->transform();
  const glm::vec3 centre = c.TransformPoint(wheel->Center);
  const glm::vec3 up = c.up();
  // Reaches the bottom of the tyre at full droop: a suspension of 0.2 and a radius of 0.35 give
  // 0.55.
  const float length = std::max(wheel->SuspensionDistance, 0.0f) + wheel->Radius;
  // The ground under the tyre: past the car's own shell, which sits on the layer of its root.
  const int layer = wheel->transform().root().gameObject().layer;
  // Shifting by an index outside 0 to 31 would be undefined, so such a layer masks nothing.
  const int mask = eng::kDefaultRaycastLayers & ~(layer >= 0 && layer < 32 ? (1 << layer) : 0);
  eng::RaycastHit hit;
  if (layer != 0 && eng::Physics::Raycast(centre, -up, &hit, length, mask, eng::QueryTriggers::Ignore)) {
    transform().SetPosition(hit.point + up * wheel->Radius);
  } else if (layer == 0 && GroundUnder(*wheel, centre, up, length, hit)) {
    transform().SetPosition(hit.point + up * wheel->Radius);
  } else {
    transform().SetPosition(centre - up * wheel->SuspensionDistance);
  }
  transform().SetRotation(c.rotation() * eng::math::Euler(RotationValue, wheel->SteerAngle, 0.0f));
  // One rpm is 360 degrees in 60 seconds, or 6 degrees per second: 100 rpm over 0.02 s turns 12
  // degrees.
  const float spin = wheel->rpm() * 6.0f * runtime().time().deltaTime;
  // A NaN added once would stay in RotationValue for good, so such a frame adds no roll.
  if (std::isfinite(spin)) RotationValue = std::fmod(RotationValue + spin, 360.0f);
  eng::WheelHit contact;
  if (SlipPrefab && wheel->GetGroundHit(contact) && std::fabs(contact.sidewaysSlip) > kSlip) {
    runtime().Instantiate(SlipPrefab, contact.point, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  }
}

}  // namespace game
