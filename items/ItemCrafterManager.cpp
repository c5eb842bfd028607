/*
 * Runs one timed craft: Craft checks the selected recipe and stores the inventory and start time,
 * Update counts down, and CraftComplete swaps the ingredients for the result. Ingredients are
 * checked again on each update, so losing one midway stops the craft. A craft ends through Reset,
 * which also clears the selection, so a recipe must be selected again before the next Craft.
 */
#include "items/ItemCrafterManager.h"

#include "core/Quarnel.h"
#include "engine/runtime/Runtime.h"
#include "items/CharacterInventory.h"

namespace game {

void ItemCrafterManager::Awake() { Quarnel(runtime()).itemCraftManager = this; }

bool ItemCrafterManager::CheckNeeds(const ItemCrafter* crafter, const CharacterInventory* inventory) const {
  return crafter && inventory && HasIngredients(*crafter, *inventory);
}

bool ItemCrafterManager::Craft(CharacterInventory* inventory) {
  if (!ItemSelected || !inventory || !CheckNeeds(ItemSelected, inventory)) return false;
  characterInventory = inventory;
  crafting = true;
  timeTemp = static_cast<float>(runtime().time().time);
  CraftingDuration = ItemSelected->CraftTime;
  CraftingDurationNormalize = 1.0f;
  // A recipe without a build time has nothing to count down (and nothing to divide by).
  if (ItemSelected->CraftTime <= 0.0f) CraftComplete();
  return true;
}

void ItemCrafterManager::Update() {
  if (!crafting) return;
  CharacterInventory* inventory = characterInventory.Get();
  if (!ItemSelected || !inventory) {
    Reset();
    return;
  }
  const float now = static_cast<float>(runtime().time().time);
  const float total = ItemSelected->CraftTime;
  // A craft of 2 seconds started at 10 has 0.5 left at 11.5, which normalizes to 0.25.
  CraftingDuration = timeTemp + total - now;
  CraftingDurationNormalize = total > 0.0f ? CraftingDuration / total : 0.0f;
  if (!HasIngredients(*ItemSelected, *inventory)) {
    runtime().log().Info("stop crafting");
    Reset();
    return;
  }
  if (now >= timeTemp + total) CraftComplete();
}

void ItemCrafterManager::CraftComplete() {
  CharacterInventory* inventory = characterInventory.Get();
  if (!ItemSelected || !inventory) {
    Reset();
    return;
  }
  // Tested before anything is taken, so a refusal leaves the ingredients where they are.
  if (!inventory->TesteInventory()) {
    Reset();
    return;
  }
  // Whoever calls this, the ingredients may have gone since the timer last looked.
  if (!HasIngredients(*ItemSelected, *inventory)) {
    runtime().log().Info("stop crafting");
    Reset();
    return;
  }
  TakeIngredients(*ItemSelected, *inventory);
  inventory->AddItemByItemData(ItemSelected->ItemResult.Get(), ItemSelected->NumResult, -1, -1);
  runtime().log().Info("craft complete");
  // Comes last because it clears ItemSelected, which the steps above still read.
  Reset();
}

void ItemCrafterManager::Reset() {
  CraftingDurationNormalize = 0.0f;
  crafting = false;
  ItemSelected = nullptr;
}

}  // namespace game
