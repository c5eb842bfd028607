#pragma once
// The one-shot effect a used consumable leaves under the character that used it: before its first
// frame it asks the body's needs for its food, drink and health amounts, then destroys itself
// (also when it finds no body, so a misplaced effect leaves nothing behind).
#include <cstdint>

#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"

namespace game {

class ApplyFood : public eng::Behaviour {
 public:
  VK_COMPONENT(ApplyFood)
  uint8_t FoodPlus = 10;
  uint8_t DrinkPlus = 10;
  uint8_t HealthPlus = 10;

  void Start() override;

  static void Describe(auto& t) {
    t.Field("FoodPlus", &ApplyFood::FoodPlus);
    t.Field("DrinkPlus", &ApplyFood::DrinkPlus);
    t.Field("HealthPlus", &ApplyFood::HealthPlus);
  }
};

}  // namespace game
