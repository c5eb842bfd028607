/*
 * Tests an inventory against a recipe and takes the ingredients out, skipping in both passes any
 * ingredient whose item is unset.
 */
#include "items/ItemCrafter.h"

#include <string>
#include <unordered_map>

#include "items/CharacterInventory.h"
#include "items/ItemData.h"

namespace game {

bool HasIngredients(const ItemCrafter& recipe, const CharacterInventory& inventory) {
  std::unordered_map<std::string, long long> wanted;
  std::unordered_map<std::string, ItemData*> items;
  for (const ItemNeeded& need : recipe.ItemNeeds) {
    ItemData* item = need.Item.Get();
    if (!item) continue;
    // Needs are summed per ItemID: two entries of 3 and 2 for one item ask for 5, where separate
    // checks would pass with 3.
    wanted[item->ItemID] += need.Num;
    items[item->ItemID] = item;
  }
  for (const auto& entry : wanted) {
    if (inventory.GetItemNum(items[entry.first]) < entry.second) return false;
  }
  return true;
}

void TakeIngredients(const ItemCrafter& recipe, CharacterInventory& inventory) {
  for (const ItemNeeded& need : recipe.ItemNeeds) {
    if (ItemData* item = need.Item.Get()) inventory.RemoveItem(item, need.Num);
  }
}

}  // namespace game
