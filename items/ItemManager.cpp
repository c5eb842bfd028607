#include "items/ItemManager.h"

#include "characters/FPSItemEquipment.h"
#include "engine/net/NetworkSystem.h"
#include "engine/scene/GameObject.h"
#include "items/ItemData.h"

namespace game {

ItemData* ItemManager::GetItem(int position) const {
  if (position < 0 || position >= Count()) return nullptr;
  return ItemsList[position].Get();
}

int ItemManager::GetIndexByID(const std::string& itemId) const {
  for (int i = 0; i < Count(); ++i) {
    if (ItemsList[i] && ItemsList[i]->ItemID == itemId) return i;
  }
  return -1;
}

int ItemManager::GetIndexByName(const std::string& itemName) const {
  for (int i = 0; i < Count(); ++i) {
    if (ItemsList[i] && ItemsList[i]->ItemName == itemName) return i;
  }
  return -1;
}

int ItemManager::GetItemIndexByItemData(const ItemData* item) const {
  return item ? GetIndexByID(item->ItemID) : -1;
}

ItemData* ItemManager::CloneItemData(const ItemData* item) const {
  return item ? GetItemDataByID(item->ItemID) : nullptr;
}

ItemData* ItemManager::CloneItemDataByIndex(const std::string& itemId) const { return GetItemDataByID(itemId); }

ItemData* ItemManager::GetItemDataByID(const std::string& itemId) const { return GetItem(GetIndexByID(itemId)); }

ItemData* ItemManager::GetItemDataByName(const std::string& itemName) const {
  return GetItem(GetIndexByName(itemName));
}

FPSItemEquipment* ItemManager::GetFPSitem(int position) const {
  auto it = ItemEquipments.find(position);
  return it == ItemEquipments.end() ? nullptr : it->second.Get();
}

void ItemManager::Awake() {
  AssignIdentifiers();
  // Copies lying in the scene were made from the entries before they had their identifiers: each takes
  // the identifier of the entry it was made from (the same name and the same held and worn templates).
  for (ItemData* copy : runtime().FindObjectsOfType<ItemData>(true)) {
    if (!copy->ItemID.empty() || copy->gameObject().IsTemplate()) continue;
    for (int i = 0; i < Count(); ++i) {
      const ItemData* entry = ItemsList[i].Get();
      if (entry && entry->ItemName == copy->ItemName && entry->ItemFPS == copy->ItemFPS &&
          entry->ItemEquip == copy->ItemEquip) {
        copy->ItemID = entry->ItemID;
        copy->ItemIndex = i;
        break;
      }
    }
  }
}

void ItemManager::AssignIdentifiers() {
  ItemEquipments.clear();
  ItemEquipments.reserve(ItemsList.size());
  for (int i = 0; i < Count(); ++i) {
    ItemData* item = ItemsList[i].Get();
    if (!item) continue;
    item->ItemID = Suffix + std::to_string(i);
    if (FPSItemEquipment* view = item->FPSView()) {
      view->ItemID = item->ItemID;
      view->ItemIndex = i;
      ItemEquipments[i] = view;
    }
  }
}

void ItemManager::Start() {
  auto* net = runtime().GetModule<eng::net::NetworkSystem>();
  if (!net) return;
  auto& templates = runtime().templates();
  for (const std::string& name : templates.Names()) {
    eng::GameObject* root = templates.Get(name);
    if (!root) continue;
    for (const auto& entry : ItemsList) {
      if (entry && &entry->gameObject() == root) {
        net->RegisterSpawnable(templates.Find(name));
        break;
      }
    }
  }
}

}  // namespace game
