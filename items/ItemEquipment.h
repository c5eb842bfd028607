#pragma once
// The third-person equipment of an item: the template copied under an attachment point, and the
// component on every attached copy.
#include <glm/vec3.hpp>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Types.h"
#include "items/EquipType.h"

namespace game {

class ItemEquipment : public eng::Behaviour {
 public:
  VK_COMPONENT(ItemEquipment)
  EquipType itemType = EquipType::None;
  bool AutoToggle = true;   // put the slot in the hands as soon as it is equipped
  bool AutoEquip = false;   // equip when the item is added to an inventory
  int UsingType = 0;        // pose kind sent with "OnEquipChanged"
  float Armor = 0;
  int InventoryPlus = 0;
  eng::Ref<eng::GameObject> EffectPoint;

  virtual void Action() {}
  virtual void Action(const glm::vec3& direction, uint8_t num, uint8_t spread, uint8_t seed) {}

  static void Describe(auto& t) {
    t.Field("itemType", &ItemEquipment::itemType);
    t.Field("AutoToggle", &ItemEquipment::AutoToggle);
    t.Field("AutoEquip", &ItemEquipment::AutoEquip);
    t.Field("UsingType", &ItemEquipment::UsingType);
    t.Field("Armor", &ItemEquipment::Armor);
    t.Field("InventoryPlus", &ItemEquipment::InventoryPlus);
    t.Field("EffectPoint", &ItemEquipment::EffectPoint);
  }
};

}  // namespace game
