#pragma once
// Keeps a car from rolling over: the axle's two wheels push against each other by how much
// further one suspension is compressed than the other.
#include "engine/scene/Component.h"
#include "engine/scene/Types.h"
#include "engine/scene/Ref.h"
#include "engine/physics/WheelCollider.h"

namespace game {

class AntiRoll : public eng::Behaviour {
 public:
  VK_COMPONENT(AntiRoll)
  eng::Ref<eng::WheelCollider> WheelL, WheelR;
  float antiRoll = 5000.0f;

  // How far the wheel hangs out, 0 (pressed in) to 1 (fully out, or off the ground). A suspension
  // without travel counts as fully out.
  static float Travel(const eng::WheelCollider& wheel);

  void FixedUpdate() override;

  static void Describe(auto& t) {
    t.Field("WheelL", &AntiRoll::WheelL);
    t.Field("WheelR", &AntiRoll::WheelR);
    t.Field("antiRoll", &AntiRoll::antiRoll);
  }
};

}  // namespace game
