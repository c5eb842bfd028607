#pragma once
// Sets one weapon's damage to a fixed test value before its first frame, so a scene can try a gun
// at the damage the design was balanced for without editing the weapon's template.
#include "characters/FPSWeaponEquipment.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class ChangeTeste : public eng::Behaviour {
 public:
  VK_COMPONENT(ChangeTeste)
  static constexpr float kTestDamage = 20.0f;
  eng::Ref<FPSWeaponEquipment> Mudar;
  void Start() override;
  static void Describe(auto& t) { t.Field("Mudar", &ChangeTeste::Mudar); }
};

}  // namespace game
