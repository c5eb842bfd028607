#pragma once
// The floating health bar over an enemy: the fill node's width follows hit points over their
// maximum, and the bar turns to face the player after every frame.
#include <cstdint>

#include "characters/CharacterSeams.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class Vida_EnemyBar : public eng::Behaviour, public EnemyHealthBar {
 public:
  VK_COMPONENT(Vida_EnemyBar)

  eng::Ref<eng::GameObject> Player;     // the object tagged "Player", looked up while missing
  eng::Ref<eng::GameObject> VidaAmount; // the fill: its x scale is the full width times the fill
  float FullWidth = 1.0f;
  float FillAmount = 1.0f;

  void UpdateBarra(uint8_t vida, uint8_t Vidamax) override;

  void LateUpdate() override;

  static void Describe(auto& t) {
    t.Field("VidaAmount", &Vida_EnemyBar::VidaAmount);
    t.Field("FullWidth", &Vida_EnemyBar::FullWidth);
  }
};

}  // namespace game
