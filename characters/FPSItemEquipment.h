#pragma once
// Base of everything held in first person. The catalogue stamps each view with the identity of the item
// it shows; triggers, reloads and actions of the held weapons build on this class.
#include <string>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Types.h"

namespace game {

class FPSItemEquipment : public eng::Behaviour {
 public:
  VK_COMPONENT(FPSItemEquipment)
  std::string ItemID;
  int ItemIndex = 0;

  static void Describe(auto& t) {
    t.Field("ItemID", &FPSItemEquipment::ItemID);
    t.Field("ItemIndex", &FPSItemEquipment::ItemIndex);
  }
};

}  // namespace game
