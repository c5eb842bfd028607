#pragma once
// The small records of the item model: an inventory slot, a starter item and a recipe ingredient.
#include <memory>

#include "engine/scene/Ref.h"

namespace game {

class ItemData;

// One inventory slot. Slots are shared objects: screens, tooltips and the hands point at the very slot
// that sits in an inventory's list, so they live behind a shared pointer.
struct ItemCollector {
  eng::Ref<ItemData> Item;  // always a catalogue entry, never a world copy
  int Index = 0;            // position in a list shown by a screen
  int Num = 0;
  int NumTag = -1;          // ammunition left in a weapon's magazine, or -1
  bool Active = false;
  int Shortcut = -1;        // quick-bar position, or -1
  int EquipIndex = -1;      // attachment point the slot is equipped on, or -1
  int InventoryIndex = 0;   // position in its inventory's list, renumbered every frame
  int ItemIndex = 0;        // catalogue position of Item
  bool InUse = false;       // the slot's item is the one in the hands

  // Empties the slot but keeps Num, Index and Active, as the screens expect.
  void Clear() {
    Item.Reset();
    InUse = false;
    NumTag = Shortcut = EquipIndex = InventoryIndex = ItemIndex = -1;
  }
};
using Slot = std::shared_ptr<ItemCollector>;

// A starter item of an inventory.
struct ItemDataPackage {
  eng::Ref<ItemData> item;
  int Num = 1;
  static void Describe(auto& t) {
    t.Field("item", &ItemDataPackage::item);
    t.Field("Num", &ItemDataPackage::Num);
  }
};

// One ingredient of a recipe.
struct ItemNeeded {
  eng::Ref<ItemData> Item;
  int Num = 0;
  static void Describe(auto& t) {
    t.Field("Item", &ItemNeeded::Item);
    t.Field("Num", &ItemNeeded::Num);
  }
};

}  // namespace game
