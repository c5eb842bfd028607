#include "items/ItemCooker.h"

#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "items/CharacterInventory.h"

namespace game {

void ItemCooker::Start() {
  if (!inventory) inventory = gameObject().GetComponent<CharacterInventory>();
}

void ItemCooker::Update() {
  CharacterInventory* box = inventory.Get();
  if (!isServer() || !box) return;
  const float now = static_cast<float>(runtime().time().time);
  if (now <= timeTmp + UpdateInterval) return;
  for (ItemCrafter& mix : ItemMixes) {
    // A mix is on only while its ingredients are there: once they run out it stops.
    if (!mix.ItemNeeds.empty()) mix.StartBuild = HasIngredients(mix, *box);
  }
  timeTmp = now;
  for (ItemCrafter& mix : ItemMixes) {
    if (!mix.StartBuild || now < mix.CraftTimeTemp + mix.CraftTime) continue;
    // An earlier mix may have used what this one needs.
    if (!HasIngredients(mix, *box)) continue;
    box->AddItemByItemDataNoLimit(mix.ItemResult.Get(), mix.NumResult, -1, -1);
    TakeIngredients(mix, *box);
    mix.CraftTimeTemp = now;
  }
}

}  // namespace game
