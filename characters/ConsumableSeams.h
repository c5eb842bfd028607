#pragma once
// What a usable item gives the needs of the body that uses it. The first-person view of a consumable
// carries one; the host reads the catalogue's to bound what a client may ask for in one go.
#include <cstdint>

namespace game {

class ItemManager;

struct NeedAmounts {
  uint8_t Food = 0;
  uint8_t Drink = 0;
  uint8_t Health = 0;
};

class ConsumableItem {
 public:
  virtual ~ConsumableItem() = default;
  virtual NeedAmounts Gives() const = 0;
};

// The most one consumable of the catalogue gives for each need; all 0 without a catalogue or a
// consumable in it.
NeedAmounts LargestConsumable(const ItemManager* catalogue);

}  // namespace game
