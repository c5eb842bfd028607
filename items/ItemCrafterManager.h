#pragma once
// The world's recipe list and the one craft the local player runs at a time. Ingredients stay in the
// inventory while the timer runs and are taken only when the result is made.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Types.h"
#include "items/ItemCrafter.h"

namespace game {

class CharacterInventory;

class ItemCrafterManager : public eng::Behaviour {
 public:
  VK_COMPONENT(ItemCrafterManager)

  std::vector<ItemCrafter> ItemCraftList;
  const ItemCrafter* ItemSelected = nullptr;  // points into ItemCraftList or a screen's own recipe
  eng::Ref<CharacterInventory> characterInventory;
  bool crafting = false;
  float timeTemp = 0.0f;
  float CraftingDuration = 0.0f;
  float CraftingDurationNormalize = 0.0f;  // time left over the recipe's time: 1 at start, 0 at the end

  void CraftSelected(const ItemCrafter* item) { ItemSelected = item; }
  // Starts the selected recipe for `inventory`; false when there is none or an ingredient is short.
  bool Craft(CharacterInventory* inventory);
  bool CheckNeeds(const ItemCrafter* crafter, const CharacterInventory* inventory) const;
  void CancelCraft() { Reset(); }
  // Makes the result now, if there is room and every ingredient is still there.
  void CraftComplete();
  // What a progress bar shows: 0 at the start of a craft, 1 when it is done.
  float Progress() const { return crafting ? 1.0f - CraftingDurationNormalize : 0.0f; }

  void Awake() override;
  void Update() override;

  static void Describe(auto& t) { t.Field("ItemCraftList", &ItemCrafterManager::ItemCraftList); }

 private:
  void Reset();
};

}  // namespace game
