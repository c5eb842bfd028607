#pragma once
// An ore rock: iron or plain stone, chosen once when it starts. The roll comes from the rock's own
// place in the world, so every device of a match shows the same rock.
#include "engine/runtime/Runtime.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class MinerioDrop : public eng::Behaviour {
 public:
  VK_COMPONENT(MinerioDrop)
  eng::Ref<eng::GameObject> Stone;
  eng::Ref<eng::GameObject> Iron;
  float ChanceIronPercent = 0.0f;

  // Iron shows when the roll (0 to 98) is below ChanceIronPercent: 99 always gives iron, 0 never.
  static bool IronWins(int roll, float chancePercent) { return static_cast<float>(roll) < chancePercent; }
  void Start() override;

  static void Describe(auto& t) {
    t.Field("Stone", &MinerioDrop::Stone);
    t.Field("Iron", &MinerioDrop::Iron);
    t.Field("ChanceIronPercent", &MinerioDrop::ChanceIronPercent);
  }
};

// The empty pick-up of the catalogue's plain objects: it takes nothing.
class ItemPickup : public eng::Behaviour {
 public:
  VK_COMPONENT(ItemPickup)
  void Pickup(eng::Ref<eng::GameObject>) {}
  static void Describe(auto& t) { t.Method("Pickup", &ItemPickup::Pickup); }
};

}  // namespace game
