#pragma once
// The moves the inventory screens make between the local player's own inventory and the container it
// has open (the own inventory's `PeerTrade`). The local half happens at once, the container's half on
// the host; every sequence changes the own side only where the host can undo it on a refusal, so a
// refused, raced or lost exchange neither makes nor loses an item.
#include "items/ItemRecords.h"

namespace game {

class CharacterInventory;

namespace exchange {

// The count a move takes out of `slot`: at least 1, at most what the slot holds (0 for an empty slot).
int ClampCount(const Slot& slot, int number);

// Own slot into the container: `number` (clamped) leaves the own slot, then the host is asked to add
// them to the box; a refusal brings them back to the same slot. False when nothing left.
bool MoveIntoContainer(CharacterInventory& own, const Slot& slot, int number);

// Container slot into the own inventory: only when the own inventory has room, the items are added
// locally and only then the host is asked to take them from the box's slot; what the box no longer
// holds is taken back. False (with "Inventory is full" when for lack of room) when nothing moved.
bool MoveOutOfContainer(CharacterInventory& own, const Slot& boxSlot, int number);

// One slot dropped on another. `source`/`target` belong to `sourceOwner`/`targetOwner`, each the own
// inventory or its container. False when the pair is not one the screens exchange.
bool SwapSlots(CharacterInventory& own, CharacterInventory& sourceOwner, const Slot& source,
               CharacterInventory& targetOwner, const Slot& target);

}  // namespace exchange
}  // namespace game
