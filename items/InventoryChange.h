#pragma once
// What a settled container exchange changed in a player's own inventory, as the host saw it. The host
// sends it to the body's components as the message "ExchangeSettled", so that a record it keeps of the
// player follows the exchange at once rather than at the next save: a connection lost in between then
// leaves the items in the box or in the record, never in both and never in neither.
#include <string>

namespace game {

struct InventoryChange {
  std::string ItemID;
  int Num = 0;  // added to the player's inventory when positive, taken from it when negative
  int NumTag = -1;

  static void Describe(auto& t) {
    t.Field("ItemID", &InventoryChange::ItemID);
    t.Field("Num", &InventoryChange::Num);
    t.Field("NumTag", &InventoryChange::NumTag);
  }
};

}  // namespace game
