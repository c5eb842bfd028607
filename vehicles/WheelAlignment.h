#pragma once
// Puts a wheel's model where its collider's tyre touches the ground, steers it and rolls it by the
// wheel's spin; a slipping tyre leaves its slip effect.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/Types.h"

namespace game {

class WheelAlignment : public eng::Behaviour {
 public:
  VK_COMPONENT(WheelAlignment)
  static constexpr float kSlip = 10.0f;
  eng::Ref<eng::WheelCollider> CorrespondingCollider;
  eng::Template SlipPrefab;
  float RotationValue = 0.0f;

  void Update() override;

  static void Describe(auto& t) {
    t.Field("CorrespondingCollider", &WheelAlignment::CorrespondingCollider);
    t.Field("SlipPrefab", &WheelAlignment::SlipPrefab);
    t.Field("RotationValue", &WheelAlignment::RotationValue);
  }

 private:
  bool GroundUnder(eng::WheelCollider& wheel, const glm::vec3& centre, const glm::vec3& up, float length,
                   eng::RaycastHit& out);
  eng::Ref<eng::Rigidbody> ownBody_;  // the car's, which the ground ray passes through
};

}  // namespace game
