#pragma once
// A box that breaks: a damageable object whose death (on the host, before the death is announced)
// drops one of its loot objects above where it stood.
#include <vector>

#include <glm/vec3.hpp>

#include "characters/DamageManager.h"
#include "characters/DamageSeams.h"

namespace game {

class ItemData;

class TreasureBox : public DamageManager, public DeathLoot {
 public:
  VK_COMPONENT(TreasureBox)
  float DropRate = 1.0f;
  std::vector<eng::Ref<ItemData>> Item;
  glm::vec3 Offset{0.0f, 0.1f, 0.0f};

  void Spawn();
  void DropLoot() override { Spawn(); }

  void Awake() override;

  static void Describe(auto& t) {
    DamageManager::Describe(t);
    t.Field("DropRate", &TreasureBox::DropRate);
    t.Field("Item", &TreasureBox::Item);
    t.Field("Offset", &TreasureBox::Offset);
  }
};

}  // namespace game
