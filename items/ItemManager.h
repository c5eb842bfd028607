#pragma once
// The item catalogue of a world scene: the items in editor order, their identifiers and every look-up.
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Types.h"
#include "items/ItemData.h"  // the catalogue field needs the complete type to bind

namespace game {

class FPSItemEquipment;

class ItemManager : public eng::Behaviour {
 public:
  VK_COMPONENT(ItemManager)
  std::vector<eng::Ref<ItemData>> ItemsList;  // catalogue position = index here
  std::unordered_map<int32_t, eng::Ref<FPSItemEquipment>> ItemEquipments;
  std::string Suffix = "QN";

  ItemData* GetItem(int position) const;
  int GetIndexByID(const std::string& itemId) const;
  int GetIndexByName(const std::string& itemName) const;
  int GetItemIndexByItemData(const ItemData* item) const;
  ItemData* CloneItemData(const ItemData* item) const;
  ItemData* CloneItemDataByIndex(const std::string& itemId) const;
  ItemData* GetItemDataByID(const std::string& itemId) const;
  ItemData* GetItemDataByName(const std::string& itemName) const;
  // None for a position without a first-person view.
  FPSItemEquipment* GetFPSitem(int position) const;
  int Count() const { return static_cast<int>(ItemsList.size()); }

  // Host: builds the placed object of a placing item and spawns it everywhere; nothing for an
  // identifier no item has, or an item that places nothing. PlacingObject turns the object's forward
  // along `normal` and gives it a fresh unique id; DirectPlacingObject re-creates a stored one with its
  // rotation and unique id (a fresh one when the stored id is empty).
  eng::GameObject* PlacingObject(const std::string& itemid, const glm::vec3& position, const glm::vec3& normal);
  eng::GameObject* DirectPlacingObject(const std::string& itemid, const std::string& itemuid, const glm::vec3& position,
                                       const glm::quat& rotation);
  // The object a placing item builds; empty when the item is missing or places nothing.
  eng::Template PlacedTemplate(const std::string& itemid) const;

  // Identifiers are assigned here, before any other component looks an item up.
  void Awake() override;
  // Registers every catalogue item with the multiplayer layer as an object the host may spawn.
  void Start() override;

  static void Describe(auto& t) {
    t.Field("ItemsList", &ItemManager::ItemsList);
    t.Field("Suffix", &ItemManager::Suffix);
  }

 private:
  void AssignIdentifiers();
  eng::GameObject* SpawnPlaced(const std::string& itemid, const std::string& itemuid, const glm::vec3& position,
                               const glm::quat& rotation);
};

}  // namespace game
