#include "items/InventoryExchange.h"

#include <algorithm>
#include <string>

#include "engine/runtime/Runtime.h"
#include "items/CharacterInventory.h"
#include "items/ItemData.h"

namespace game::exchange {
namespace {

int IndexIn(const CharacterInventory& inventory, const Slot& slot) {
  auto it = std::find(inventory.Items.begin(), inventory.Items.end(), slot);
  return it == inventory.Items.end() ? -1 : static_cast<int>(it - inventory.Items.begin());
}

}  // namespace

int ClampCount(const Slot& slot, int number) {
  if (!slot || !slot->Item || slot->Num < 1) return 0;
  return std::clamp(number, 1, slot->Num);
}

bool MoveIntoContainer(CharacterInventory& own, const Slot& slot, int number) {
  const int n = ClampCount(slot, number);
  const int from = IndexIn(own, slot);
  if (n < 1 || from < 0 || !own.PeerTrade) return false;
  const std::string itemid = slot->Item->ItemID;
  const int numtag = slot->NumTag;
  // Out of the own slot first: what the host is asked to add has certainly left here, and comes back
  // to this slot when the box refuses it.
  if (!own.RemoveItemByCollector(slot, n)) return false;
  own.NoteExchangeSent();
  own.Command(&CharacterInventory::CmdAddItemSync, itemid, n, numtag, -1, from);
  return true;
}

bool MoveOutOfContainer(CharacterInventory& own, const Slot& boxSlot, int number) {
  const int n = ClampCount(boxSlot, number);
  if (n < 1 || !own.PeerTrade) return false;
  if (!own.AddItemTest(boxSlot, n)) {
    own.runtime().log().Info("Inventory is full");
    return false;
  }
  // The host is asked for the items only once they are really here.
  if (!own.AddItemByCollector(boxSlot, n, -1)) return false;
  own.RemoveItemByCollectorSync(boxSlot, n);
  return true;
}

bool SwapSlots(CharacterInventory& own, CharacterInventory& sourceOwner, const Slot& source,
               CharacterInventory& targetOwner, const Slot& target) {
  if (!source || !target || source == target || !source->Item) return false;
  CharacterInventory* box = own.PeerTrade.Get();
  const bool sourceMine = &sourceOwner == &own;
  const bool targetMine = &targetOwner == &own;
  if ((!sourceMine && &sourceOwner != box) || (!targetMine && &targetOwner != box)) return false;
  const int sourceIndex = IndexIn(sourceOwner, source);
  const int targetIndex = IndexIn(targetOwner, target);
  if (sourceIndex < 0 || targetIndex < 0) return false;
  if (sourceMine && targetMine) {
    own.SwarpCollector(source, target);
    return true;
  }
  // Copies taken before anything changes: the host checks each box slot still holds what was seen.
  const Slot sourceCopy = std::make_shared<ItemCollector>(*source);
  const Slot targetCopy = std::make_shared<ItemCollector>(*target);
  if (!sourceMine && !targetMine) {
    own.PutCollectorSync(sourceCopy, targetIndex, false);
    own.PutCollectorSync(targetCopy, sourceIndex, false);
    return true;
  }
  if (!sourceMine) {
    // Box slot onto own slot: the own slot takes the box's contents; the box slot gets the own ones.
    own.PutCollectorSync(targetCopy, sourceIndex, true);
    own.PutCollector(sourceCopy, targetIndex);
    return true;
  }
  // Own slot onto box slot.
  own.PutCollectorSync(sourceCopy, targetIndex, true);
  own.PutCollector(targetCopy, sourceIndex);
  return true;
}

}  // namespace game::exchange
