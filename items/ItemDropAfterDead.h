#pragma once
// Loot of a killable thing (animal, human, breakable container), dropped by the host when it dies:
// one entry of Item at the DropRate's chance, and every slot of the object's own inventory (a
// container drops what it held, its stored contents included).
#include <vector>

#include <glm/vec3.hpp>

#include "characters/CharacterSeams.h"
#include "characters/DamageSeams.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class CharacterInventory;
class ItemData;

class ItemDropAfterDead : public eng::Behaviour, public DropAfterDeath, public DeathLoot {
 public:
  VK_COMPONENT(ItemDropAfterDead)
  float DropRate = 1.0f;
  std::vector<eng::Ref<ItemData>> Item;
  std::vector<int> DropNum;
  glm::vec3 Offset{0.0f, 0.1f, 0.0f};
  eng::Ref<CharacterInventory> DropInv;

  void DropItem() override;
  void DropLoot() override { DropItem(); }

  void Awake() override;
  void Start() override;

  static void Describe(auto& t) {
    t.Field("DropRate", &ItemDropAfterDead::DropRate);
    t.Field("Item", &ItemDropAfterDead::Item);
    t.Field("DropNum", &ItemDropAfterDead::DropNum);
    t.Field("Offset", &ItemDropAfterDead::Offset);
  }
};

// Whether a drop at `rate` (0 to 1) wins on the roll `r` (0 to 99): (1 - rate) x 99 <= r, so a rate
// of 1 always drops and a rate of 0 drops only on 99.
bool DropWins(float rate, int r);

}  // namespace game
