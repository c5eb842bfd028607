#pragma once
// The one-shot effect of a fuel can: the nearest car within reach gets the fuel, and the effect
// goes.
#include "engine/scene/Component.h"
#include "engine/scene/Types.h"

namespace game {

class FuelApplying : public eng::Behaviour {
 public:
  VK_COMPONENT(FuelApplying)
  float FuelPlus = 100.0f;
  float MinDistance = 2.0f;

  void Start() override;

  static void Describe(auto& t) {
    t.Field("FuelPlus", &FuelApplying::FuelPlus);
    t.Field("MinDistance", &FuelApplying::MinDistance);
  }
};

}  // namespace game
