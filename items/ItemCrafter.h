#pragma once
// One recipe: ingredients in, a result out after a fixed time. The crafting manager and the cookers
// share it; the last two fields are the cookers' own bookkeeping.
#include <vector>

#include "engine/scene/Ref.h"
#include "items/ItemRecords.h"

namespace game {

class ItemData;

struct ItemCrafter {
  eng::Ref<ItemData> ItemResult;
  int NumResult = 1;
  std::vector<ItemNeeded> ItemNeeds;
  float CraftTime = 2.0f;
  float CraftTimeTemp = 0.0f;  // cooker: when it last made this
  bool StartBuild = false;     // cooker: every ingredient is there
  int ItemType = 0;

  static void Describe(auto& t) {
    t.Field("ItemResult", &ItemCrafter::ItemResult);
    t.Field("NumResult", &ItemCrafter::NumResult);
    t.Field("ItemNeeds", &ItemCrafter::ItemNeeds);
    t.Field("CraftTime", &ItemCrafter::CraftTime);
    t.Field("ItemType", &ItemCrafter::ItemType);
  }
};

class CharacterInventory;

// Whether `inventory` holds every ingredient of `recipe`. An item named by several ingredients must
// be there for all of them together, since the result takes each one out of the same first slot.
bool HasIngredients(const ItemCrafter& recipe, const CharacterInventory& inventory);
// Takes every ingredient out of `inventory`; call only after HasIngredients.
void TakeIngredients(const ItemCrafter& recipe, CharacterInventory& inventory);

}  // namespace game
