#pragma once
// A throwable held in first person (a grenade): the first trigger throws with Force1, the second with
// Force2; the host makes the thrown object (Item) and credits it to the thrower.
#include <algorithm>

#include <glm/vec3.hpp>

#include "characters/FPSItemUsing.h"
#include "characters/RaySeams.h"

namespace game {

class FPSItemThrow : public FPSItemUsing, public ThrowableItem {
 public:
  VK_COMPONENT(FPSItemThrow)
  eng::AudioClipAsset SoundThrow;
  float Force1 = 10.0f;
  float Force2 = 5.0f;
  int throwType = 0;

  void Trigger() override;
  void Trigger2() override;
  void OnTrigger2Release() override { OnFire2 = false; }
  void OnAction() override;
  eng::Template ThrownObject() const override { return Item; }
  // The host lets a throw push no harder than the stronger of the two triggers.
  float MaxThrowForce() const override { return std::max(Force1, Force2); }

  static void Describe(auto& t) {
    FPSItemUsing::Describe(t);
    t.Field("SoundThrow", &FPSItemThrow::SoundThrow);
    t.Field("Force1", &FPSItemThrow::Force1);
    t.Field("Force2", &FPSItemThrow::Force2);
  }
};

}  // namespace game
