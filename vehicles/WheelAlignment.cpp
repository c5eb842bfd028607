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

void WheelAlignment::Update() {
  eng::WheelCollider* wheel = CorrespondingCollider.Get();
  if (!wheel) return;
  const eng::Transform& c = wheel->transform();
  const glm::vec3 centre = c.TransformPoint(wheel->Center);
  const glm::vec3 up = c.up();
  const float length = std::max(wheel->SuspensionDistance, 0.0f) + wheel->Radius;
  eng::Rigidbody* own = wheel->attachedRigidbody();
  bool placed = false;
  for (const eng::RaycastHit& hit : eng::Physics::RaycastAllSorted(centre, -up, length)) {
    if (own && hit.rigidbody.Get() == own) continue;  // the car's own shell
    transform().SetPosition(hit.point + up * wheel->Radius);
    placed = true;
    break;
  }
  if (!placed) transform().SetPosition(centre - up * wheel->SuspensionDistance);
  transform().SetRotation(c.rotation() * eng::math::Euler(RotationValue, wheel->SteerAngle, 0.0f));
  const float spin = wheel->rpm() * 6.0f * runtime().time().deltaTime;
  if (std::isfinite(spin)) RotationValue = std::fmod(RotationValue + spin, 360.0f);
  eng::WheelHit hit;
  if (SlipPrefab && wheel->GetGroundHit(hit) && std::fabs(hit.sidewaysSlip) > kSlip) {
    runtime().Instantiate(SlipPrefab, hit.point, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
  }
}

}  // namespace game
