/*
 * Gives each set catalogue entry an identifier built from its list position, answers look-ups and
 * has placed objects spawned through the network. Awake assigns the identifiers and carries them
 * to first-person views, placing tools and copies lying in the scene; Start then registers what
 * may be spawned. Look-ups by identifier or name scan the list and end in GetItem, which turns a
 * miss into null. Reordering ItemsList therefore changes which item an identifier means.
 */
#include "items/ItemManager.h"

#include "characters/FPSItemEquipment.h"
#include "characters/RaySeams.h"
#include "core/Quarnel.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkSystem.h"
#include "engine/scene/GameObject.h"
#include "items/FPSItemPlacing.h"
#include "items/ItemData.h"
#include "items/ObjectPlacing.h"
#include "network/GameNetwork.h"

namespace game {

// Accepts any position, so the -1 of a failed look-up can be passed straight in and comes back as
// null.
ItemData* ItemManager::GetItem(int position) const {
  if (position < 0 || position >= Count()) return nullptr;
  return ItemsList[position].Get();
}

// The first match wins. Unset entries are skipped but still count as positions, so the result is a
// valid index into ItemsList.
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

// Compares identifiers, not addresses, so a world copy finds the position of the entry it came
// from.
int ItemManager::GetItemIndexByItemData(const ItemData* item) const {
  return item ? GetIndexByID(item->ItemID) : -1;
}

// Makes no copy: it returns the catalogue's own entry with the same ItemID, so a change to the
// result changes the catalogue for everyone.
ItemData* ItemManager::CloneItemData(const ItemData* item) const {
  return item ? GetItemDataByID(item->ItemID) : nullptr;
}

// Takes an identifier, not a position, and returns the shared entry itself.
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
  // Must run first, because the matching below hands out the entries' new ItemID values.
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

namespace {

// A placing tool's object learns which item placed it: the placeholder and what it stands for, or
// the placed object itself.
void StampPlaced(FPSItemEquipment& view, const std::string& itemId) {
  // A view that is not a placing tool gives null here, and nothing is stamped.
  auto* tool = dynamic_cast<FPSItemPlacing*>(&view);
  eng::GameObject* placed = tool ? tool->Item.Get() : nullptr;
  if (!placed) return;
  if (auto* spawn = placed->GetComponent<ObjectSpawn>()) {
    spawn->ItemID = itemId;
    eng::GameObject* real = spawn->Item.Get();
    if (auto* placing = real ? real->GetComponent<ObjectPlacing>() : nullptr) placing->ItemID = itemId;
  }
  if (auto* placing = placed->GetComponent<ObjectPlacing>()) placing->ItemID = itemId;
}

// Whether the template is a networked object.
bool Networked(const eng::Template& t) { return t && t.Get()->GetComponent<eng::net::NetworkIdentity>(); }

}  // namespace

// The identifier is Suffix plus the position: with the default Suffix, entry 3 becomes "QN3". An
// unset entry still uses up its number. ItemEquipments is rebuilt alongside and holds only
// positions with a first-person view, which is why GetFPSitem searches it instead of indexing.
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
      StampPlaced(*view, item->ItemID);
    }
  }
}

void ItemManager::Start() {
  auto* net = runtime().GetModule<eng::net::NetworkSystem>();
  if (!net) return;
  auto& templates = runtime().templates();
  // RegisterSpawnable is given a template handle while the catalogue holds components, so each
  // named template is matched to an entry by comparing root objects.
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
  // What placing and throwing tools make is created by the host too.
  for (const auto& entry : ItemsList) {
    FPSItemEquipment* view = entry ? entry->FPSView() : nullptr;
    if (!view) continue;
    if (auto* tool = dynamic_cast<FPSItemPlacing*>(view); tool && Networked(tool->Item)) net->RegisterSpawnable(tool->Item);
    if (auto* throwable = dynamic_cast<ThrowableItem*>(view)) {
      const eng::Template thrown = throwable->ThrownObject();
      if (Networked(thrown)) net->RegisterSpawnable(thrown);
    }
  }
}

// An unknown identifier, an item without a first-person view and a view that is no placing tool
// all end in an empty template, since dynamic_cast of null is null.
eng::Template ItemManager::PlacedTemplate(const std::string& itemid) const {
  ItemData* item = GetItemDataByID(itemid);
  auto* tool = item ? dynamic_cast<FPSItemPlacing*>(item->FPSView()) : nullptr;
  return tool ? tool->Item : eng::Template{};
}

eng::GameObject* ItemManager::SpawnPlaced(const std::string& itemid, const std::string& itemuid,
                                          const glm::vec3& position, const glm::quat& rotation) {
  const eng::Template placed = PlacedTemplate(itemid);
  GameNetwork* network = Quarnel(runtime()).gameNetwork.Get();
  if (!placed || !network) return nullptr;
  // The identity is set before the object is spawned, so every client hears it with the object.
  return network->RequestSpawnObject(placed, position, rotation, [&](eng::GameObject& obj) {
    // The callback holds itemid and itemuid by reference, so it has to run while the caller's
    // strings still exist; PlacingObject passes a temporary one.
    if (auto* placing = obj.GetComponent<ObjectPlacing>()) {
      placing->ItemID = itemid;
      placing->ItemUID = itemuid.empty() ? placing->GetUniqueID() : itemuid;
    }
    return true;
  });
}

eng::GameObject* ItemManager::PlacingObject(const std::string& itemid, const glm::vec3& position,
                                            const glm::vec3& normal) {
  return SpawnPlaced(itemid, "", position, FPSItemPlacing::LookAlong(normal));
}

eng::GameObject* ItemManager::DirectPlacingObject(const std::string& itemid, const std::string& itemuid,
                                                  const glm::vec3& position, const glm::quat& rotation) {
  return SpawnPlaced(itemid, itemuid, position, rotation);
}

}  // namespace game
