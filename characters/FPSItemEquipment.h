#pragma once
// Base of everything held in first person. The catalogue stamps each view with the identity of the
// item it shows; the first-person controller passes the triggers and the reload key to it, and the
// firing and reload animations call back into it.
#include <string>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Types.h"
#include "items/ItemRecords.h"

namespace game {

class FPSItemEquipment : public eng::Behaviour {
 public:
  VK_COMPONENT(FPSItemEquipment)
  std::string ItemID;
  std::string Info;    // the line the display shows for the held item
  Slot CollectorSlot;  // the inventory slot in the hands, when there is one
  int ItemIndex = 0;
  bool OnFire1 = false;
  bool OnFire2 = false;

  virtual void Trigger() {}
  virtual void Trigger2() {}
  virtual void OnTriggerRelease() {}
  virtual void OnTrigger2Release() {}
  virtual void Reload() {}
  virtual void ReloadComplete() {}
  virtual void OnAction() {}

  // Draws or hides every renderer below the item.
  void Hide(bool visible);
  void SetItemID(const std::string& id) { ItemID = id; }

  static void Describe(auto& t) {
    t.Field("ItemID", &FPSItemEquipment::ItemID);
    t.Field("ItemIndex", &FPSItemEquipment::ItemIndex);
    t.Method("OnAction", &FPSItemEquipment::OnAction);
    t.Method("ReloadComplete", &FPSItemEquipment::ReloadComplete);
  }
};

}  // namespace game
