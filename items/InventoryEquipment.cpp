// The attachment points of an inventory and the operations that put equipment on them.
#include <algorithm>

#include "characters/FPSItemEquipment.h"
#include "characters/FPSWeaponEquipment.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/MathUtil.h"
#include "engine/scene/GameObject.h"
#include "items/CharacterInventory.h"
#include "items/ItemData.h"
#include "items/ItemEquipment.h"
#include "items/ItemManager.h"
#include "items/ItemSticker.h"

namespace game {

namespace {

// Objects under `point` (not the point itself) that carry a component of type C.
template <class C>
std::vector<eng::GameObject*> CarriersUnder(eng::GameObject& point) {
  // The list is finished before the caller detaches or destroys anything, so the children are not
  // rearranged while they are still being searched.
  std::vector<eng::GameObject*> found;
  for (C* c : point.GetComponentsInChildren<C>(true)) {
    if (&c->gameObject() != &point) found.push_back(&c->gameObject());
  }
  return found;
}

// Destroyed at the end of the frame: until then they still count as children of the point.
template <class C>
void DestroyLater(eng::Runtime& rt, eng::GameObject& point) {
  for (eng::GameObject* obj : CarriersUnder<C>(point)) rt.Destroy(obj);
}

// Taken off the point at once, then destroyed.
template <class C>
void TakeOffAndDestroy(eng::Runtime& rt, eng::GameObject& point) {
  for (eng::GameObject* obj : CarriersUnder<C>(point)) {
    // Destroy only acts at the end of the frame, so detaching first is what makes childCount drop
    // now. IsEmpty and IsFreeHanded then already see the point without this object in the same
    // frame.
    obj->transform().SetParent(nullptr);
    rt.Destroy(obj);
  }
}

// The offset is added to the Euler angles axis by axis before the conversion; it is not a second
// rotation multiplied on. A point at (0, 90, 0) with offset (0, 0, 10) gives Euler(0, 90, 10).
glm::quat AttachRotation(const ItemSticker& point) {
  return eng::math::Euler(point.transform().eulerAngles() + point.RotationOffset);
}

}  // namespace

// Index is made equal to the position in itemStickers. GetStickerByItemCollector relies on this
// when it uses a slot's EquipIndex directly as a subscript, so the list must not be reordered
// without renumbering the points.
void CharacterInventory::CollectStickers() {
  itemStickers.clear();
  int i = 0;
  for (ItemSticker* point : gameObject().GetComponentsInChildren<ItemSticker>(true)) {
    point->ItemIndex = -1;
    point->Index = i++;
    itemStickers.emplace_back(point);
    // With several FPSItemView points the last one found is kept.
    if (point->equipType == EquipType::FPSItemView) FPSObject = point;
  }
}

void CharacterInventory::EquipItemByCollector(const Slot& slot) {
  if (slot && slot->ItemIndex != -1 && slot->Num >= 1) EquipItem(slot);
}

// Puts the slot's equipment on a point of its kind and links slot and point both ways: EquipIndex
// on the slot, itemCollector and ItemIndex on the point. With three points of the kind, the first
// of them taken, the second is chosen; with all three taken, the third. Without a point of that
// kind nothing changes.
void CharacterInventory::EquipItem(const Slot& slot) {
  ItemEquipment* equipment = (slot && slot->Item) ? slot->Item->Equipment() : nullptr;
  if (!equipment) return;
  // A slot already on a point of the right kind stays there; otherwise the first empty point of
  // that kind, or the last one of that kind (its slot loses it).
  ItemSticker* chosen = GetStickerByItemCollector(slot);
  if (chosen && chosen->equipType != equipment->itemType) chosen = nullptr;
  if (!chosen) {
    for (const auto& p : itemStickers) {
      if (p && p->equipType == equipment->itemType && p->IsEmpty()) {
        chosen = p.Get();
        break;
      }
    }
  }
  if (!chosen) {
    for (const auto& p : itemStickers) {
      // There is no break here on purpose of the rule above: each match overwrites the one before,
      // which leaves the last.
      if (p && p->equipType == equipment->itemType) chosen = p.Get();
    }
  }
  if (!chosen) return;
  BumpUpdateCount();
  // Must come before EquipIndex is overwritten, because the old point is found through it.
  LeaveOldPoint(slot, chosen);
  // Clears whichever slot claimed this point. Run after the next line, it would also wipe the
  // index just given to this slot.
  clearEquippedIndex(chosen->Index);
  slot->EquipIndex = chosen->Index;
  AttachSticker(chosen, equipment);
  // Written after AttachSticker, which resets ItemIndex to -1 through RemoveSticker.
  chosen->ItemIndex = slot->ItemIndex;
  chosen->itemCollector = slot;
  if (equipment->AutoToggle) ToggleUseEquipped(slot);
}

// Takes the first point with this tag and the right kind even when it is occupied, and the
// previous slot loses it. Unlike the overload without a tag, it does not look at AutoToggle, so
// the item is not put in the hands.
bool CharacterInventory::EquipItem(const Slot& slot, const std::string& tag) {
  ItemEquipment* equipment = (slot && slot->Item) ? slot->Item->Equipment() : nullptr;
  if (!equipment) return false;
  ItemSticker* point = nullptr;
  for (const auto& p : itemStickers) {
    if (p && p->Tag == tag && p->equipType == equipment->itemType) {
      point = p.Get();
      break;
    }
  }
  if (!point) return false;
  BumpUpdateCount();
  LeaveOldPoint(slot, point);
  clearEquippedIndex(point->Index);
  slot->EquipIndex = point->Index;
  AttachSticker(point, equipment);
  point->ItemIndex = slot->ItemIndex;
  point->itemCollector = slot;
  return true;
}

bool CharacterInventory::EquipItemToStickerByCollector(const Slot& slot, const std::string& tag) {
  if (!slot || slot->ItemIndex == -1 || slot->Num < 1) return false;
  return EquipItem(slot, tag);
}

bool CharacterInventory::EquipItemToStickerByCollector(const Slot& slot, ItemSticker* point) {
  ItemEquipment* equipment = (slot && slot->Item) ? slot->Item->Equipment() : nullptr;
  // All checks stand before the first change, so a false result leaves slots and points as they
  // were.
  if (!equipment || !point || point->equipType != equipment->itemType) return false;
  BumpUpdateCount();
  LeaveOldPoint(slot, point);
  clearEquippedIndex(point->Index);
  slot->EquipIndex = point->Index;
  AttachSticker(point, equipment);
  point->itemCollector = slot;
  point->ItemIndex = slot->ItemIndex;
  return true;
}

void CharacterInventory::EquipItemByItemIndex(int position) {
  if (!Manager()) return;
  if (Slot slot = GetItemCollectorByItemIndex(position)) EquipItem(slot);
}

void CharacterInventory::AutoEquiping(ItemData* item) {
  if (!item) return;
  const std::vector<Slot> slots = Items;  // equipping may toggle hands, never the list
  // Each slot holding this item is equipped in turn, so two such slots spread over two empty
  // points of the kind. With a single point, the later slot displaces the earlier one.
  for (const Slot& s : slots) {
    if (!s || !s->Item || s->Item->ItemID != item->ItemID) continue;
    ItemEquipment* e = s->Item->Equipment();
    if (e && e->AutoEquip) EquipItemByCollector(s);
  }
}

void CharacterInventory::LeaveOldPoint(const Slot& slot, ItemSticker* next) {
  // Re-equipping a slot onto another point takes its copy off the first one: no orphan stays behind.
  ItemSticker* old = GetStickerByItemCollector(slot);
  // EquipIndex alone does not prove that the point still shows this slot. When its itemCollector
  // is another slot, the copy there belongs to that one and stays.
  if (!old || old == next || old->itemCollector != slot) return;
  TakeOffAndDestroy<ItemEquipment>(runtime(), old->gameObject());
  old->ItemIndex = -1;
  old->itemCollector.reset();
}

// Puts the slot's item in the hands: a copy on the PrimaryUse point and the first-person view on
// FPSObject. It does not switch use off; calling it for a slot already in use builds both copies
// again. An item without ItemFPS is left alone, InUse included.
void CharacterInventory::ToggleUseEquipped(const Slot& slot) {
  ItemManager* manager = Manager();
  if (!slot || !manager) return;
  ItemData* entry = manager->GetItem(slot->ItemIndex);
  if (!entry || !entry->ItemFPS) return;
  EquipPrimaryItem(slot);
  AttachFPSItemViewAndCollector(entry->ItemFPS, slot);
  BumpUpdateCount();
}

void CharacterInventory::EquipPrimaryItem(const Slot& slot) {
  ItemEquipment* equipment = (slot && slot->Item) ? slot->Item->Equipment() : nullptr;
  if (!equipment) return;
  ItemSticker* hand = nullptr;
  for (const auto& p : itemStickers) {
    if (p && p->equipType == EquipType::PrimaryUse) {
      hand = p.Get();
      break;
    }
  }
  if (!hand) return;
  // Remembers the slot being taken in hand now, for EquipPreviousPrimary. Items without
  // SavePreviousUse leave the earlier choice standing.
  if (slot->Item->SavePreviousUse) previousPrimaryItem = slot;
  BumpUpdateCount();
  // Clearing every flag before setting one keeps at most one slot of Items in use.
  clearUsedEquipped();
  slot->InUse = true;
  AttachSticker(hand, equipment);
  hand->ItemIndex = slot->ItemIndex;
  hand->itemCollector = slot;
  // Comes last because it reads the InUse flags set above.
  UpdatePrimaryInUse();
}

// Hides the copy on a carrying point while its slot is in use, so the item is not seen both there
// and in the hand. When use passes from slot A to slot B, A's point is shown again and B's is
// hidden. Points without an itemCollector keep their visibility.
void CharacterInventory::UpdatePrimaryInUse() {
  for (const auto& p : itemStickers) {
    if (!p || p->equipType == EquipType::PrimaryUse || p->equipType == EquipType::FPSItemView) continue;
    if (p->itemCollector) p->Visible(!p->itemCollector->InUse);
  }
}

// Replaces what the point shows with a new copy of the equipment's object. RemoveSticker sets
// ItemIndex to -1 here, so callers write ItemIndex and itemCollector afterwards.
void CharacterInventory::AttachSticker(ItemSticker* point, ItemEquipment* equipment) {
  if (!point || !equipment) return;
  RemoveSticker(point);
  eng::GameObject* copy = runtime().Instantiate(equipment->gameObject(), point->transform().position(),
                                                AttachRotation(*point), &point->transform());
  if (!copy) return;
  // EquipmentOnAction forwards actions to this copy, not to the item's own equipment object passed
  // in.
  if (point->equipType == EquipType::PrimaryUse) TDEquipment = copy->GetComponent<ItemEquipment>();
  point->gameObject().SendMessage("OnAttached", eng::Ref<eng::GameObject>(copy));
  gameObject().SendMessage("OnEquipChanged", equipment->UsingType);
  BumpUpdateCount();
}

// FPSObject must be set and `view` must be usable; both callers check this first. The old view is
// detached at once, so it is no longer under the point when the new one is created.
eng::GameObject* CharacterInventory::PlaceInHand(const eng::Template& view) {
  ItemSticker* point = FPSObject.Get();
  glm::quat rotation = AttachRotation(*point);
  RemoveEquippedItem(point);
  eng::GameObject* copy = runtime().Instantiate(view, point->transform().position(), rotation, &point->transform());
  if (!copy) return nullptr;
  FPSEquipment = copy->GetComponent<FPSItemEquipment>();
  return copy;
}

void CharacterInventory::AttachFPSItemViewAndCollector(const eng::Template& view, const Slot& slot) {
  BumpUpdateCount();
  ItemSticker* point = FPSObject.Get();
  if (!view || !point) return;
  eng::GameObject* copy = PlaceInHand(view);
  if (!copy) return;
  collectorAttachedTemp = slot;
  point->gameObject().SendMessage("OnAttached", eng::Ref<eng::GameObject>(copy));
  // UnEquippedItem compares this slot's EquipIndex with a point to decide whether the view must go
  // with it.
  point->itemCollector = slot;
  SaveDataToItemCollector(copy->GetComponent<FPSWeaponEquipment>(), slot);
}

// Shows a view that belongs to no slot, such as the default hand. Neither collectorAttachedTemp
// nor the point's itemCollector is touched.
void CharacterInventory::AttachFPSItemView(const eng::Template& view) {
  ItemSticker* point = FPSObject.Get();
  if (!view || !point) return;
  BumpUpdateCount();
  eng::GameObject* copy = PlaceInHand(view);
  if (!copy) return;
  point->gameObject().SendMessage("OnAttached", eng::Ref<eng::GameObject>(copy));
}

void CharacterInventory::SaveDataToItemCollector(FPSWeaponEquipment* weapon, const Slot& slot) {
  if (weapon) weapon->SetCollectorSlot(slot);
}

// Only ItemIndex is reset; itemCollector stays, and the old copy remains a child until the end of
// the frame.
void CharacterInventory::RemoveSticker(ItemSticker* point) {
  BumpUpdateCount();
  if (!point) return;
  point->ItemIndex = -1;
  DestroyLater<ItemEquipment>(runtime(), point->gameObject());
}

void CharacterInventory::RemoveEquippedItem(ItemSticker* point) {
  BumpUpdateCount();
  if (!point) return;
  point->ItemIndex = -1;
  TakeOffAndDestroy<ItemEquipment>(runtime(), point->gameObject());
  // The first-person views go whichever point was passed, not only when it is FPSObject.
  if (ItemSticker* fps = FPSObject.Get()) TakeOffAndDestroy<FPSItemEquipment>(runtime(), fps->gameObject());
}

void CharacterInventory::UnEquippedItem(ItemSticker* point) {
  BumpUpdateCount();
  if (!point) return;
  ItemSticker* fps = FPSObject.Get();
  // The view is taken off only when its slot is the one equipped on this point. This needs
  // EquipIndex still in place, so the index may be cleared only after this method.
  if (fps && fps->itemCollector && fps->itemCollector->EquipIndex == point->Index) {
    TakeOffAndDestroy<FPSItemEquipment>(runtime(), fps->gameObject());
  }
  TakeOffAndDestroy<ItemEquipment>(runtime(), point->gameObject());
  point->ItemIndex = -1;
}

void CharacterInventory::RemovePrimaryEquip(const Slot& slot) {
  for (const auto& p : itemStickers) {
    if (!p || p->equipType != EquipType::PrimaryUse || p->itemCollector != slot) continue;
    p->ItemIndex = -1;
    DestroyLater<ItemEquipment>(runtime(), p->gameObject());
  }
}

// The order matters. For a slot on point 2 that is also in the hands, UnEquippedItem finds
// EquipIndex 2 equal to Index 2 and removes the view; had clearEquippedIndex run first, the index
// would be -1 and the view would stay.
void CharacterInventory::RemoveEquipItemByCollector(const Slot& slot) {
  ItemSticker* point = GetStickerByItemCollector(slot);
  if (!point) return;
  RemovePrimaryEquip(slot);
  UnEquippedItem(point);
  clearEquippedIndex(point->Index);
  BumpUpdateCount();
}

void CharacterInventory::clearEquippedIndex(int index) {
  for (const Slot& s : Items) {
    if (s && s->EquipIndex == index) s->EquipIndex = -1;
  }
}

void CharacterInventory::clearUsedEquipped() {
  for (const Slot& s : Items) {
    if (s) s->InUse = false;
  }
}

ItemSticker* CharacterInventory::GetStickerByItemCollector(const Slot& slot) const {
  // An EquipIndex of -1 means not equipped and ends here as null, as does an index past the list.
  if (!slot || slot->EquipIndex < 0 || slot->EquipIndex >= static_cast<int>(itemStickers.size())) return nullptr;
  return itemStickers[slot->EquipIndex].Get();
}

ItemSticker* CharacterInventory::GetItemSticker(int kind, const std::string& tag) const {
  for (const auto& p : itemStickers) {
    if (p && static_cast<int>(p->equipType) == kind && p->Tag == tag) return p.Get();
  }
  return nullptr;
}

Slot CharacterInventory::GetItemCollectorByEquipIndex(int index) const {
  if (!Manager()) return nullptr;
  for (const Slot& s : Items) {
    if (s && s->EquipIndex == index) return s;
  }
  return nullptr;
}

void CharacterInventory::SwapEquppedSticker(ItemSticker* point1, ItemSticker* point2) {
  if (point1 && point2) {
    Slot s1 = GetItemCollectorByEquipIndex(point1->Index);
    Slot s2 = GetItemCollectorByEquipIndex(point2->Index);
    ItemEquipment* e1 = (s1 && s1->Item) ? s1->Item->Equipment() : nullptr;
    ItemEquipment* e2 = (s2 && s2->Item) ? s2->Item->Equipment() : nullptr;
    // Each item must fit the other's point, so both points need an equipped slot; a swap with an
    // empty point changes nothing.
    if (e1 && e2 && e1->itemType == point2->equipType && e2->itemType == point1->equipType) {
      // For slots on points 1 and 3, `former` keeps the 1 while s1 takes 3, and s2 then gets 1.
      // The indices only trade places, so clearEquippedIndex is not needed.
      const int former = s1->EquipIndex;
      s1->EquipIndex = s2->EquipIndex;
      AttachSticker(point2, e1);
      point2->itemCollector = s1;
      point2->ItemIndex = s1->ItemIndex;
      s2->EquipIndex = former;
      AttachSticker(point1, e2);
      point1->itemCollector = s2;
      point1->ItemIndex = s2->ItemIndex;
    }
  }
  // Done even when no swap took place: the view is removed and built again from the slot in use.
  RemoveEquippedItem(FPSObject.Get());
  ToggleInUseEquipped();
}

// Empties the hands once no slot in use has a count left. The view is detached at once, so
// FreeHandsChecker, called from LateUpdate, can then find the hands free and show DefaultHand.
void CharacterInventory::IsPrimaryCollectorStillExist() {
  for (const Slot& s : Items) {
    if (s && s->InUse && s->Num > 0) return;
  }
  RemoveEquippedItem(FPSObject.Get());
}

void CharacterInventory::OnViewChanged() {
  RemoveEquippedItem(FPSObject.Get());
  ToggleInUseEquipped();
}

void CharacterInventory::ToggleInUseEquipped() {
  // The copy holds the same slot objects, so flag changes are seen during the loop. Once
  // EquipPrimaryItem has cleared the flags and marked one slot, later slots are skipped.
  const std::vector<Slot> slots = Items;
  for (const Slot& s : slots) {
    if (s && s->InUse) ToggleUseEquipped(s);
  }
}

void CharacterInventory::EquipPreviousPrimary() {
  if (previousPrimaryItem) ToggleUseEquipped(previousPrimaryItem);
}

// Any child of FPSObject counts, the default hand included, so FreeHandsChecker does not attach
// that hand again while it is there. Without an FPSObject the answer is false.
bool CharacterInventory::IsFreeHanded() const {
  return FPSObject && FPSObject->transform().childCount() == 0;
}

void CharacterInventory::MeleeMode() {
  if (DefaultHand) AttachFPSItemView(DefaultHand);
}

void CharacterInventory::FreeHandsChecker() {
  if (IsFreeHanded()) MeleeMode();
}

void CharacterInventory::EquipmentOnAction(const glm::vec3& direction, uint8_t num, uint8_t spread, uint8_t seed) {
  if (ItemEquipment* held = TDEquipment.Get()) held->Action(direction, num, spread, seed);
}

// Matches by slot identity, not by item. 0 is returned both for the first slot and when no slot
// matches, so callers cannot tell the two apart.
int CharacterInventory::GetCollectorFPSindex() const {
  for (size_t i = 0; i < Items.size(); ++i) {
    if (collectorAttachedTemp && Items[i] == collectorAttachedTemp) return static_cast<int>(i);
  }
  return 0;
}

// ---- ItemSticker

void ItemSticker::Visible(bool visible) {
  // Starts at the children, so a renderer on the point itself is not touched. IsVisible is also
  // read by GenStickerTextData, which writes -1 for a hidden point.
  for (eng::Transform* child : transform().children()) {
    for (eng::Renderer* r : child->gameObject().GetComponentsInChildren<eng::Renderer>(true)) r->SetEnabled(visible);
  }
  IsVisible = visible;
}

ItemEquipment* ItemSticker::GetEquipped() const {
  if (transform().childCount() == 0) return nullptr;
  return transform().GetChild(0)->gameObject().GetComponent<ItemEquipment>();
}

// A copy removed with DestroyLater still counts until the end of the frame; one taken off with
// TakeOffAndDestroy does not.
bool ItemSticker::IsEmpty() const { return transform().childCount() == 0; }

}  // namespace game
