#pragma once
// The bag a dead player leaves: an item whose pick-up hands over every slot of the inventory text it
// was filled with (the host sends the text to the taker's device and removes the bag).
#include <string>
#include <vector>

#include "characters/CharacterSeams.h"
#include "items/ItemData.h"
#include "items/ItemRecords.h"
#include "network/NetworkSeams.h"

namespace game {

class ItemBackpack : public ItemData, public BackpackContents, public BackpackFiller {
 public:
  VK_COMPONENT(ItemBackpack)
  std::vector<ItemCollector> Items;
  std::string SyncItemdata;  // set on the host; sent only to whoever takes the bag

  void SetDropItem(const std::string& itemdata) override { SyncItemdata = itemdata; }
  std::string ContentsText() const override { return SyncItemdata; }
  void Pickup(eng::GameObject& character) override;

  static void Describe(auto& t) { ItemData::Describe(t); }
};

}  // namespace game
