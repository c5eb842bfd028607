/*
 * Keeps a character's or container's items as shared slot records in Items and moves them in, out
 * and between slots. The add operations fill an AddRequest and go through Add, which merges into a
 * stack or appends a slot. Single-slot removals and drops end in RemoveFromSlot, which un-equips
 * an emptied slot before taking it out of the list. A drop removes on the calling side first, then
 * sends CmdDropitem with the count that really left, and the command creates the world object.
 * UpdateCount is raised by these changes. Awake has to run before Start, because Start reads the
 * view that Awake looked up.
 */
#include "items/CharacterInventory.h"

#include <algorithm>
#include <climits>

#include <glm/geometric.hpp>

#include "characters/CharacterSystem.h"
#include "characters/FPSCamera.h"
#include "characters/PlayerView.h"
#include "core/Quarnel.h"
#include "engine/net/NetworkSystem.h"
#include "engine/scene/GameObject.h"
#include "items/DetectarObjetos_Tesk.h"
#include "items/ItemData.h"
#include "items/ItemEquipment.h"
#include "items/ItemManager.h"
#include "items/ItemSticker.h"

namespace game {

namespace {

// Counts read from texts and other devices can be anything; a stack never wraps round.
int SaturatingAdd(int a, int b) {
  // The sum is formed in 64 bits because a signed int overflow is undefined. INT_MAX plus 1
  // therefore comes back as INT_MAX, not as a negative count.
  long long sum = static_cast<long long>(a) + b;
  return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

// Entries without equipment data never equip themselves. AutoToggle counts only when the caller
// passes orToggle.
bool HasAutoEquip(const ItemData& entry, bool orToggle) {
  const ItemEquipment* e = entry.Equipment();
  return e && (e->AutoEquip || (orToggle && e->AutoToggle));
}

}  // namespace

// What tells the six add operations apart.
struct CharacterInventory::AddRequest {
  const char* logLine;
  ItemData* item = nullptr;  // resolved by identifier
  int position = -1;         // AddItemByIndex: the catalogue position instead of an item
  int num = 0;
  int numtag = -1;
  int shortcut = -1;
  bool limit = true;
  bool logsNewStack = false;  // writes the item as a diagnostic line when it opens a stackable slot
  enum class Equip { Never, IfAutoEquip, IfAutoEquipOrToggle } equip = Equip::IfAutoEquip;
};

ItemManager* CharacterInventory::Manager() const { return Quarnel(runtime()).itemManager.Get(); }

ItemManager* CharacterInventory::SceneManager() const { return runtime().FindObjectOfType<ItemManager>(); }

// Counts only slots that hold an item, so null entries and slots whose item is gone use no room.
// The result can be smaller than Items.size().
int CharacterInventory::UsedSlots() const {
  return static_cast<int>(std::count_if(Items.begin(), Items.end(), [](const Slot& s) { return s && s->Item; }));
}

// With Limited off this is never true, whatever LimitedSlot says. With a limit of 30, the 30th
// used slot makes the inventory full.
bool CharacterInventory::IsFull() const { return Limited && UsedSlots() >= LimitedSlot; }

// Only sets the flag on the detector, if one is linked; nothing in this class clears it again.
void CharacterInventory::RaiseInventoryFull() {
  if (DetectarObjetos_Tesk* detector = FPSITENS.Get()) detector->Inventaryfull = true;
}

Slot CharacterInventory::Add(const AddRequest& r) {
  runtime().log().Info(r.logLine);
  // Raised before the request is checked, so even an add that is turned down moves the count.
  BumpUpdateCount();
  ItemManager* manager = Manager();
  // A request without an item counts as one by position, which also covers the null-slot calls.
  // Those leave num at 0 and so end at the num check below.
  const bool byPosition = r.position >= 0 || !r.item;
  if (!manager || (!byPosition && !r.item) || r.num < 1) return nullptr;
  ItemData* entry = byPosition ? manager->GetItem(r.position) : manager->CloneItemData(r.item);
  if (!entry) return nullptr;

  for (const Slot& s : Items) {
    if (!s) continue;
    // By position the catalogue index decides and the slot's item is not looked at; by item the
    // ItemID decides, so different objects with the same ID share a stack.
    bool same = byPosition ? s->ItemIndex == r.position : (s->Item && s->Item->ItemID == entry->ItemID);
    if (same && entry->Stack) {
      // A merge keeps the slot's own tag and shortcut, ignores those of the request, and returns
      // before the auto-equip step. Adding 5 to a stack of 3 leaves one slot with 8.
      s->Num = SaturatingAdd(s->Num, r.num);
      return s;
    }
  }

  // Tested only after the stack search, so a full inventory still accepts more of a stackable item
  // it already holds.
  if (r.limit && IsFull()) {
    RaiseInventoryFull();
    return nullptr;
  }

  auto slot = std::make_shared<ItemCollector>();
  slot->Item = entry;
  slot->ItemIndex = byPosition ? r.position : manager->GetIndexByID(entry->ItemID);
  slot->NumTag = r.numtag;
  slot->Shortcut = r.shortcut;
  slot->EquipIndex = -1;
  // An entry that does not stack gets a count of 1 whatever was asked: a request for 5 opens one
  // slot with Num 1.
  slot->Num = entry->Stack ? r.num : 1;
  if (entry->Stack && r.logsNewStack) runtime().log().Info(entry->gameObject().name);
  Items.push_back(slot);

  bool equip = r.equip == AddRequest::Equip::IfAutoEquip            ? HasAutoEquip(*entry, false)
               : r.equip == AddRequest::Equip::IfAutoEquipOrToggle ? HasAutoEquip(*entry, true)
                                                                   : false;
  // The slot is in Items by now, so equipment code that searches the list can find it.
  if (equip) EquipItemByCollector(slot);
  return slot;
}

Slot CharacterInventory::AddItemByItemData(ItemData* item, int num, int numtag, int shortcut) {
  return Add({.logLine = "DATA", .item = item, .num = num, .numtag = numtag, .shortcut = shortcut, .logsNewStack = true});
}

Slot CharacterInventory::AddItemByItemDataNoLimit(ItemData* item, int num, int numtag, int shortcut) {
  return Add({.logLine = "Nolimite", .item = item, .num = num, .numtag = numtag, .shortcut = shortcut,
              .limit = false, .equip = AddRequest::Equip::Never});
}

Slot CharacterInventory::AddItemByIndex(int index, int num, int numtag) {
  return Add({.logLine = "Index", .position = index, .num = num, .numtag = numtag,
              .equip = AddRequest::Equip::IfAutoEquipOrToggle});
}

// The three collector overloads differ in what they take from the source slot: this one uses its
// count and shortcut, the next takes both from the caller, the last takes only the count from the
// caller. The source slot itself is not reduced.
Slot CharacterInventory::AddItemByCollector(const Slot& slot) {
  if (!slot) return Add({.logLine = "Collector", .item = nullptr, .position = -1});
  return Add({.logLine = "Collector", .item = slot->Item.Get(), .num = slot->Num, .numtag = slot->NumTag,
              .shortcut = slot->Shortcut, .equip = AddRequest::Equip::IfAutoEquipOrToggle});
}

Slot CharacterInventory::AddItemByCollector(const Slot& slot, int num, int shortcut) {
  if (!slot) return Add({.logLine = "Collecter2", .item = nullptr, .position = -1});
  return Add({.logLine = "Collecter2", .item = slot->Item.Get(), .num = num, .numtag = slot->NumTag,
              .shortcut = shortcut, .equip = AddRequest::Equip::IfAutoEquipOrToggle});
}

Slot CharacterInventory::AddItemByCollector(const Slot& slot, int num) {
  if (!slot) return Add({.logLine = "Collector3", .item = nullptr, .position = -1});
  return Add({.logLine = "Collector3", .item = slot->Item.Get(), .num = num, .numtag = slot->NumTag,
              .shortcut = slot->Shortcut, .equip = AddRequest::Equip::IfAutoEquipOrToggle});
}

// A dry run of Add that leaves Items and UpdateCount alone, but a negative answer for lack of room
// still raises the detector's full flag. An existing stack of the same ID is enough, even when no
// slot is free.
bool CharacterInventory::AddItemTest(ItemData* item, int num) {
  ItemManager* manager = Manager();
  if (!manager || !item || num < 1) return false;
  ItemData* entry = manager->CloneItemData(item);
  if (entry && entry->Stack) {
    for (const Slot& s : Items) {
      if (s && s->Item && s->Item->ItemID == entry->ItemID) return true;
    }
  }
  if (!IsFull()) return true;
  RaiseInventoryFull();
  return false;
}

bool CharacterInventory::AddItemTest(const Slot& slot, int num) {
  ItemManager* manager = Manager();
  // A missing manager or slot gives a null entry, which the other overload answers with false.
  ItemData* entry = (manager && slot) ? manager->CloneItemData(slot->Item.Get()) : nullptr;
  return AddItemTest(entry, num);
}

bool CharacterInventory::TesteInventory() {
  if (!IsFull()) return true;
  RaiseInventoryFull();
  return false;
}

// Takes up to `num` from the slot; an emptied slot is un-equipped and leaves the list.
bool CharacterInventory::RemoveFromSlot(const Slot& slot, int num, bool reportEmpty, int* removed) {
  if (slot->Num < 1) {
    if (reportEmpty) runtime().log().Info((slot->Item ? slot->Item->ItemName : std::string()) + " Is no more");
    return false;
  }
  // Asking for more than the slot holds is not a failure: 10 from a stack of 4 takes 4 and returns
  // true. Callers that need the real amount read it through `removed`.
  int taken = std::min(num, slot->Num);
  slot->Num -= taken;
  if (removed) *removed = taken;
  if (slot->Num < 1) {
    // Equipment comes off while the slot is still listed; the references to the slot are dropped
    // last.
    RemoveEquipItemByCollector(slot);
    Items.erase(std::remove(Items.begin(), Items.end(), slot), Items.end());
    ForgetSlot(slot);
  }
  return true;
}

// A slot that left the list is no longer the hands' slot nor the one to go back to.
void CharacterInventory::ForgetSlot(const Slot& slot) {
  if (previousPrimaryItem == slot) previousPrimaryItem.reset();
  if (collectorAttachedTemp == slot) collectorAttachedTemp.reset();
}

bool CharacterInventory::RemoveItem(ItemData* item, int num) {
  BumpUpdateCount();
  if (!Manager() || num < 1 || !item) return false;
  for (const Slot& s : Items) {
    // The slot is passed as a copy because `s` refers to an element of Items. Erasing shifts the
    // elements, so the reference would no longer name the removed slot. Only the first match is
    // reduced; a shortfall is not taken from a later slot with the same ID.
    if (s && s->Item && s->Item->ItemID == item->ItemID) return RemoveFromSlot(Slot(s), num, true);
  }
  return false;
}

bool CharacterInventory::RemoveItemByCollector(const Slot& slot, int num) {
  BumpUpdateCount();
  if (!Manager() || num < 1 || !slot) return false;
  // Compares pointers, not contents, so a slot of another inventory or one built by
  // GetAllItemAround is turned down.
  if (std::find(Items.begin(), Items.end(), slot) == Items.end()) return false;
  return RemoveFromSlot(Slot(slot), num, true);
}

// `index` is a catalogue position here, matched against ItemIndex, whereas
// RemoveItemByCollectorIndex takes a position in Items.
bool CharacterInventory::RemoveItemByIndex(int index, int num) {
  BumpUpdateCount();
  ItemManager* manager = Manager();
  if (!manager || num < 1 || !manager->GetItem(index)) return false;
  for (const Slot& s : Items) {
    if (s && s->ItemIndex == index) return RemoveFromSlot(Slot(s), num, false);
  }
  return false;
}

bool CharacterInventory::RemoveItemByCollectorIndex(int index, int num) {
  BumpUpdateCount();
  if (!Manager() || num < 1) return false;
  if (index < 0 || index >= static_cast<int>(Items.size()) || !Items[index]) return false;
  return RemoveFromSlot(Slot(Items[index]), num, true);
}

void CharacterInventory::RemoveAllItem() {
  BumpUpdateCount();
  if (Manager()) {
    // Walks a copy, so a change to Items during the un-equipping cannot invalidate the loop.
    // Setting Num to 0 also shows other holders of the shared slot that it is empty.
    for (const Slot& s : std::vector<Slot>(Items)) {
      if (!s) continue;
      s->Num = 0;
      RemoveEquipItemByCollector(s);
    }
  }
  for (const Slot& s : Items) ForgetSlot(s);
  Items.clear();
}

// Returns the count of the first matching slot, not a total: three slots of a non-stacking item
// with 1 each give 1.
int CharacterInventory::GetItemNum(ItemData* item) const {
  if (!item) return 0;
  for (const Slot& s : Items) {
    if (s && s->Item && s->Item->ItemID == item->ItemID) return s->Num;
  }
  return 0;
}

int CharacterInventory::GetItemNumByIndex(int index) const {
  ItemManager* manager = Manager();
  if (!manager || !manager->GetItem(index)) return 0;
  for (const Slot& s : Items) {
    if (s && s->ItemIndex == index) return s->Num;
  }
  return 0;
}

// One slot alone must hold `num`; two slots with 3 each do not satisfy a request for 5.
bool CharacterInventory::CheckItem(ItemData* item, int num) const {
  if (!item || num < 1) return false;
  return std::any_of(Items.begin(), Items.end(), [&](const Slot& s) {
    return s && s->Item && s->Item->ItemID == item->ItemID && s->Num >= num;
  });
}

bool CharacterInventory::CheckItemByIndex(int index, int num) const {
  if (num < 1) return false;
  return std::any_of(Items.begin(), Items.end(), [&](const Slot& s) { return s && s->ItemIndex == index && s->Num >= num; });
}

// Slots without a shortcut carry -1, so asking for -1 returns the first of those.
Slot CharacterInventory::GetItemCollectorByShortCutIndex(int shortcut) const {
  for (const Slot& s : Items) {
    if (s && s->Shortcut == shortcut) return s;
  }
  return nullptr;
}

Slot CharacterInventory::GetItemCollectorByItemIndex(int index) const {
  for (const Slot& s : Items) {
    if (s && s->ItemIndex == index) return s;
  }
  return nullptr;
}

// New slots are appended, so the last non-null entry is the newest. Topping up an older stack does
// not make it the latest.
Slot CharacterInventory::GetLatestItemCollector() const {
  for (auto it = Items.rbegin(); it != Items.rend(); ++it) {
    if (*it) return *it;
  }
  return nullptr;
}

// Builds temporary slots for the tagged objects in range, an object exactly at `radius` included.
// They point at the scene objects' own ItemData and are not added to Items.
std::vector<Slot> CharacterInventory::GetAllItemAround(float radius) const {
  std::vector<Slot> around;
  const glm::vec3 here = transform().position();
  for (eng::GameObject* obj : runtime().FindGameObjectsWithTag("Item")) {
    ItemData* copy = obj->GetComponent<ItemData>();
    if (!copy || glm::length(obj->transform().position() - here) > radius) continue;
    auto slot = std::make_shared<ItemCollector>();
    slot->Item = copy;
    slot->ItemIndex = copy->ItemIndex;
    slot->Num = copy->Quantity;
    slot->NumTag = copy->NumTag;
    around.push_back(slot);
  }
  return around;
}

// ---- drops

bool CharacterInventory::DropItem(ItemData* item, int num, int numtag) {
  BumpUpdateCount();
  ItemManager* manager = Manager();
  if (!manager || num < 1 || !item) return false;
  Slot found;
  for (const Slot& s : Items) {
    if (s && s->Item && s->Item->ItemID == item->ItemID) {
      found = s;
      break;
    }
  }
  int removed = 0;
  // The removal comes first and reports its real amount, so dropping 10 from a stack of 4 sends a
  // drop of 4. If nothing could be removed, no command goes out.
  if (!found || !RemoveFromSlot(found, num, true, &removed)) return false;
  // Only what actually left the inventory appears in the world.
  ItemData* entry = manager->CloneItemData(item);
  glm::quat rotation = entry ? entry->transform().rotation() : glm::quat(1, 0, 0, 0);
  Command(&CharacterInventory::CmdDropitem, item->ItemID, numtag, removed, transform().position(), rotation);
  return true;
}

bool CharacterInventory::DropItemByCollector(const Slot& slot, int num) {
  // A null slot is handed on for its side effect only: the count is raised and the answer is
  // false.
  if (!slot) return RemoveItemByCollector(slot, num);
  ItemData* item = slot->Item.Get();
  // The ID and tag are read before the removal, so nothing done to the slot while it is emptied
  // can change what gets dropped.
  const std::string itemId = item ? item->ItemID : std::string();
  const int numtag = slot->NumTag;
  int removed = 0;
  BumpUpdateCount();
  if (!Manager() || num < 1 || std::find(Items.begin(), Items.end(), slot) == Items.end()) return false;
  if (!RemoveFromSlot(slot, num, true, &removed)) return false;
  glm::quat rotation = item ? item->transform().rotation() : glm::quat(1, 0, 0, 0);
  Command(&CharacterInventory::CmdDropitem, itemId, numtag, removed, transform().position(), rotation);
  return true;
}

bool CharacterInventory::DropItemBySticker(ItemSticker* sticker) {
  if (!sticker) return false;
  for (const Slot& s : Items) {
    // Drops the whole stack. The temporary Slot keeps the argument valid while Items is being
    // erased from.
    if (s && s->EquipIndex == sticker->Index) return DropItemByCollector(Slot(s), s->Num);
  }
  return false;
}

// Drops at most one unique item of the same equipment type as `item`, a spare one by preference.
// Without equipment data on `item` nothing matches and the result is false.
bool CharacterInventory::DropItemBySameEquipType(ItemData* item) {
  const ItemEquipment* equipment = item ? item->Equipment() : nullptr;
  int points = 0;
  if (equipment) {
    for (const auto& p : itemStickers) {
      if (p && p->equipType == equipment->itemType) ++points;
    }
  }
  auto sameUniqueKind = [&](const Slot& s) {
    const ItemEquipment* e = (s && s->Item) ? s->Item->Equipment() : nullptr;
    return e && equipment && s->Item->UniqueItem && e->itemType == equipment->itemType;
  };
  for (const Slot& s : Items) {
    if (sameUniqueKind(s) && s->EquipIndex == -1) {
      runtime().log().Info("Drop from inventory" + s->Item->ItemName);
      return DropItemByCollector(Slot(s), s->Num);
    }
  }
  // Reached only when no matching spare exists. Equipped items are dropped only once they fill
  // every point of the type: with two points and two such items, the first gives count 1 and
  // stays, the second gives 2 and is dropped. With only one of the two equipped nothing is
  // dropped.
  int count = 0;
  for (const Slot& s : Items) {
    if (!sameUniqueKind(s)) continue;
    ++count;
    if (count >= points && s->EquipIndex != -1) {
      runtime().log().Info("Drop from slot" + s->Item->ItemName);
      return DropItemByCollector(Slot(s), s->Num);
    }
  }
  return false;
}

bool CharacterInventory::DropAllowed(ItemData* entry, int num, const glm::vec3& position) {
  // Calls that do not come from a remote client skip the reach and rate checks, but still need a
  // known entry and a count of at least 1.
  if (!FromRemoteClient()) return entry && num >= 1;
  // The device owns its inventory, so the host cannot see whether it holds what it drops; it can
  // still refuse what no hand could do.
  const char* command = "CmdDropitem";
  if (num < 1) return Refuse(command, "count " + std::to_string(num) + " below 1");
  if (!entry) return Refuse(command, "an item the catalogue does not know");
  const float reach = glm::length(position - transform().position());
  // Written as a negated comparison so that a NaN distance is refused too; `reach > kDropReach`
  // would let it through.
  if (!(reach <= kDropReach)) return Refuse(command, "a place out of the body's reach");
  const double now = runtime().time().time;
  while (!recentDrops_.empty() && now - recentDrops_.front() >= 1.0) recentDrops_.pop_front();
  // A sliding window of one second: after accepted drops at 0.0, 0.1, 0.2, 0.3 and 0.4, one at 0.5
  // is refused, while at 1.0 the first has expired and there is room again. Refused drops are not
  // recorded, so they do not lengthen the wait.
  if (recentDrops_.size() >= kDropsPerSecond) return Refuse(command, "more drops a second than a hand makes");
  recentDrops_.push_back(now);
  return true;
}

void CharacterInventory::CmdDropitem(std::string itemid, int numtag, int num, glm::vec3 position, glm::quat rotation) {
  ItemManager* manager = Manager();
  ItemData* entry = manager ? manager->GetItemDataByID(itemid) : nullptr;
  // Also guards the dereference of `entry` below, since a null entry is turned down on both paths.
  if (!DropAllowed(entry, num, position)) return;
  eng::GameObject* copy = runtime().Instantiate(entry->gameObject(), position, rotation);
  if (!copy) return;
  // Tag and count are set before Spawn, so the object already carries them when it is handed to
  // the network.
  if (ItemData* data = copy->GetComponent<ItemData>()) data->SetupDrop(numtag, num);
  if (auto* net = runtime().GetModule<eng::net::NetworkSystem>(); net && net->isServer()) net->Spawn(*copy);
}

// ---- slot moves

void CharacterInventory::CopyCollector(ItemCollector& slot, const ItemCollector& source) {
  // InUse is deliberately not among the copied fields; a caller that wants it moved, such as
  // SwarpCollector, does so itself.
  slot.Active = source.Active;
  slot.ItemIndex = source.ItemIndex;
  slot.Item = source.Item;
  slot.Num = source.Num;
  slot.NumTag = source.NumTag;
  slot.Shortcut = source.Shortcut;
  slot.EquipIndex = source.EquipIndex;
}

// Exchanges the contents of two slots while the shared records keep their places in Items. Anyone
// holding a pointer to `a` therefore sees what `b` held.
void CharacterInventory::SwarpCollector(const Slot& a, const Slot& b) {
  if (!a || !b) return;
  ItemCollector temp;
  CopyCollector(temp, *a);
  temp.InUse = a->InUse;
  CopyCollector(*a, *b);
  a->InUse = b->InUse;
  CopyCollector(*b, temp);
  b->InUse = temp.InUse;
  // The hands, the item to go back to and the attachment points follow the contents to their new slot.
  auto follow = [&](Slot& ref) {
    // The second test must stay an else: otherwise a reference just moved from `a` to `b` would be
    // moved straight back.
    if (ref == a) ref = b;
    else if (ref == b) ref = a;
  };
  follow(collectorAttachedTemp);
  follow(previousPrimaryItem);
  for (const auto& point : itemStickers) {
    if (point) follow(point->itemCollector);
  }
  BumpUpdateCount();
}

void CharacterInventory::PutCollector(const Slot& item, int invindex) {
  if (!item) return;
  putCollector(item->Item ? item->Item->ItemID : std::string(), invindex, item->Num, item->NumTag);
}

void CharacterInventory::putCollector(const std::string& itemid, int invid, int num, int numtag) {
  // Only overwrites an existing slot; an index outside the list, or a null entry, is ignored and
  // the list never grows.
  if (invid < 0 || invid >= static_cast<int>(Items.size()) || !Items[invid]) return;
  ItemManager* manager = Manager();
  const Slot& slot = Items[invid];
  // The slot's old contents leave it: take their equipment off, and out of the hands, before the new
  // item moves in.
  RemoveEquipItemByCollector(slot);
  slot->InUse = false;
  ForgetSlot(slot);
  slot->Item = manager ? manager->GetItemDataByID(itemid) : nullptr;
  slot->ItemIndex = manager ? manager->GetIndexByID(itemid) : -1;
  slot->Num = num;
  slot->NumTag = numtag;
  // The old shortcut belonged to the previous contents, so the new item starts without one.
  slot->Shortcut = -1;
  BumpUpdateCount();
}

// A missing slot counts as having no shortcut: swapping a slot on shortcut 2 with null leaves it
// at -1.
void CharacterInventory::SwarpShortcut(const Slot& a, const Slot& b) {
  int sa = a ? a->Shortcut : -1;
  int sb = b ? b->Shortcut : -1;
  if (a) a->Shortcut = sb;
  if (b) b->Shortcut = sa;
}

// Clears the shortcut from the other slots first, so one number leads to one slot. With a null
// `slot` it only frees the number.
void CharacterInventory::DeleteShortcut(const Slot& slot, int shortcut) {
  for (const Slot& s : Items) {
    if (s && s != slot && s->Shortcut == shortcut) s->Shortcut = -1;
  }
  if (slot) slot->Shortcut = shortcut;
}

// ---- starter items

void CharacterInventory::SetupStarterItem() {
  RemoveAllItem();
  int added = 0;
  for (const ItemDataPackage& p : StarterItems) {
    if (!p.item) continue;
    // `added` doubles as the shortcut and advances only for packages that have an item: A, none, B
    // get shortcuts 0 and 1. A package that merges into an earlier stack still uses up its number.
    AddItemByItemData(p.item.Get(), p.Num, -1, added++);
  }
  // Looks for the first slot holding a primary, secondary or melee weapon. It works on a copy of
  // the list because equipping is called inside the loop.
  for (const Slot& s : std::vector<Slot>(Items)) {
    const ItemEquipment* e = (s && s->Item) ? s->Item->Equipment() : nullptr;
    if (!e) continue;
    if (e->itemType != EquipType::PrimaryGun && e->itemType != EquipType::SecondaryGun &&
        e->itemType != EquipType::MeleeWeapon) {
      continue;
    }
    if (e->AutoEquip || e->AutoToggle) {
      EquipItemByCollector(s);
      ToggleUseEquipped(s);
    }
    // Ends the search at the first weapon even if it was not equipped, so a later one is not tried
    // in its place.
    break;
  }
}

void CharacterInventory::ApplyStarterItem() {
  BumpUpdateCount();
  IsReady = true;
  SetupStarterItem();
  IsReady = true;
  // The text is generated after the starter items are set up, so that it reflects the equipment
  // they brought.
  Command(&CharacterInventory::CmdUpdateOtherInventory, GenStickerTextData());
}

// ---- frame

void CharacterInventory::Awake() {
  // Either lookup may find nothing; a container, for instance, has no owning body.
  character = gameObject().GetComponent<CharacterSystem>();
  playerView = gameObject().GetComponent<PlayerView>();
  CollectStickers();
}

void CharacterInventory::Start() {
  if (PlayerView* view = playerView.Get()) {
    FPSCamera* camera = view->FPSCamera.Get();
    // Pointer keeps its earlier value when the view, the camera or its ray pointer is missing.
    if (camera && camera->RayPointer) Pointer = camera->RayPointer;
  }
  if (EquipStarter) ApplyStarterItem();
}

}  // namespace game
