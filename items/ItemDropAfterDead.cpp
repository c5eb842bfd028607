/*
 * Scatters loot when told to, on the machine that decides the world: at most one random entry of
 * Item, then a copy for each filled slot of the object's own inventory. Awake registers the
 * entries' templates ahead of any drop, and Start makes sure each entry has a count.
 */
#include "items/ItemDropAfterDead.h"

#include "engine/scene/GameObject.h"
#include "engine/store/KeyValueStore.h"
#include "items/CharacterInventory.h"
#include "items/ItemData.h"
#include "items/ItemManager.h"
#include "items/ItemSpawner.h"
#include "items/ItemStocker.h"
#include "items/WorldSpawn.h"

namespace game {

// At a rate of 0.25 the left side is 74.25, so the rolls 75 to 99 win: 25 out of 100.
bool DropWins(float rate, int r) { return (1.0f - rate) * 99.0f <= static_cast<float>(r); }

void ItemDropAfterDead::Awake() {
  for (const auto& entry : Item) {
    if (entry) RegisterWorldTemplate(runtime(), TemplateOf(runtime(), &entry->gameObject()));
  }
}

void ItemDropAfterDead::Start() {
  // A count per entry; a longer list stays as it is, counts below 1 included.
  if (DropNum.size() < Item.size()) DropNum.assign(Item.size(), 1);
}

void ItemDropAfterDead::DropItem() {
  eng::Runtime& rt = runtime();
  if (!DecidesWorld(rt)) return;
  const int r = WorldRandom(rt).Range(0, 100);
  if (!Item.empty() && DropWins(DropRate, r)) {
    const size_t i = static_cast<size_t>(WorldRandom(rt).Range(0, static_cast<int>(Item.size())));
    if (ItemData* entry = Item[i].Get()) {
      // The fallback covers a list still shorter than Item, as it can be before Start has run.
      const int num = i < DropNum.size() ? DropNum[i] : 1;
      SpawnItemCopy(rt, TemplateOf(rt, &entry->gameObject()), entry->NumTag.Get(), num, RandomDropPosition(*this, Offset));
    }
  }
  CharacterInventory* inv = gameObject().GetComponent<CharacterInventory>();
  if (!inv) return;
  DropInv = inv;
  if (auto* stocker = gameObject().GetComponent<ItemStocker>()) {
    eng::KeyValueStore& store = rt.store();
    if (!stocker->StockID.empty() && store.HasKey(stocker->StockID)) inv->SetItemsFromText(store.GetString(stocker->StockID));
  }
  // The loop walks a copy of the slot list, so a change to inv->Items during the spawns cannot
  // invalidate it.
  for (const Slot& slot : std::vector<Slot>(inv->Items)) {
    if (!slot || slot->Num <= 0 || !slot->Item || slot->Index < 0) continue;
    ItemData* entry = slot->Item.Get();
    SpawnItemCopy(rt, TemplateOf(rt, &entry->gameObject()), entry->NumTag.Get(), slot->Num, RandomDropPosition(*this, Offset));
  }
}

}  // namespace game
