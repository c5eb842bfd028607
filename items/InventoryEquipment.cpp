// The attachment points of an inventory and the operations that put equipment on them.
#include <algorithm>

#include "characters/FPSItemEquipment.h"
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
    obj->transform().SetParent(nullptr);
    rt.Destroy(obj);
  }
}

glm::quat AttachRotation(const ItemSticker& point) {
  return eng::math::Euler(point.transform().eulerAngles() + point.RotationOffset);
}

}  // namespace

void CharacterInventory::CollectStickers() {
  itemStickers.clear();
  int i = 0;
  for (ItemSticker* point : gameObject().GetComponentsInChildren<ItemSticker>(true)) {
    point->ItemIndex = -1;
    point->Index = i++;
    itemStickers.emplace_back(point);
    if (point->equipType == EquipType::FPSItemView) FPSObject = point;
  }
}

void CharacterInventory::EquipItemByCollector(const Slot& slot) {
  if (slot && slot->ItemIndex != -1 && slot->Num >= 1) EquipItem(slot);
}

void CharacterInventory::EquipItem(const Slot& slot) {
  ItemEquipment* equipment = (slot && slot->Item) ? slot->Item->Equipment() : nullptr;
  if (!equipment) return;
  ItemSticker* chosen = nullptr;
  for (const auto& p : itemStickers) {
    if (p && p->equipType == equipment->itemType && p->IsEmpty()) {
      chosen = p.Get();
      break;
    }
  }
  if (!chosen) {
    for (const auto& p : itemStickers) {
      if (p && p->equipType == equipment->itemType) chosen = p.Get();
    }
  }
  if (!chosen) return;
  BumpUpdateCount();
  clearEquippedIndex(chosen->Index);
  slot->EquipIndex = chosen->Index;
  AttachSticker(chosen, equipment);
  chosen->ItemIndex = slot->ItemIndex;
  chosen->itemCollector = slot;
  if (equipment->AutoToggle) ToggleUseEquipped(slot);
}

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
  if (slot->Item->SavePreviousUse) previousPrimaryItem = slot;
  BumpUpdateCount();
  clearUsedEquipped();
  slot->InUse = true;
  AttachSticker(hand, equipment);
  hand->ItemIndex = slot->ItemIndex;
  hand->itemCollector = slot;
  UpdatePrimaryInUse();
}

void CharacterInventory::UpdatePrimaryInUse() {
  for (const auto& p : itemStickers) {
    if (!p || p->equipType == EquipType::PrimaryUse || p->equipType == EquipType::FPSItemView) continue;
    if (p->itemCollector) p->Visible(!p->itemCollector->InUse);
  }
}

void CharacterInventory::AttachSticker(ItemSticker* point, ItemEquipment* equipment) {
  if (!point || !equipment) return;
  RemoveSticker(point);
  eng::GameObject* copy = runtime().Instantiate(equipment->gameObject(), point->transform().position(),
                                                AttachRotation(*point), &point->transform());
  if (!copy) return;
  if (point->equipType == EquipType::PrimaryUse) TDEquipment = copy->GetComponent<ItemEquipment>();
  point->gameObject().SendMessage("OnAttached", eng::Ref<eng::GameObject>(copy));
  gameObject().SendMessage("OnEquipChanged", equipment->UsingType);
  BumpUpdateCount();
}

void CharacterInventory::AttachFPSItemViewAndCollector(const eng::Template& view, const Slot& slot) {
  BumpUpdateCount();
  ItemSticker* point = FPSObject.Get();
  if (!view || !point) return;
  glm::quat rotation = AttachRotation(*point);
  RemoveEquippedItem(point);
  eng::GameObject* copy = runtime().Instantiate(view, point->transform().position(), rotation, &point->transform());
  if (!copy) return;
  FPSEquipment = copy->GetComponent<FPSItemEquipment>();
  collectorAttachedTemp = slot;
  point->gameObject().SendMessage("OnAttached", eng::Ref<eng::GameObject>(copy));
  point->itemCollector = slot;
  // The held gun loads its magazine from the slot once weapons are in (they read collectorAttachedTemp).
}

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
  if (ItemSticker* fps = FPSObject.Get()) TakeOffAndDestroy<FPSItemEquipment>(runtime(), fps->gameObject());
}

void CharacterInventory::UnEquippedItem(ItemSticker* point) {
  BumpUpdateCount();
  if (!point) return;
  ItemSticker* fps = FPSObject.Get();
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

// ---- ItemSticker

void ItemSticker::Visible(bool visible) {
  for (eng::Transform* child : transform().children()) {
    for (eng::Renderer* r : child->gameObject().GetComponentsInChildren<eng::Renderer>(true)) r->SetEnabled(visible);
  }
  IsVisible = visible;
}

ItemEquipment* ItemSticker::GetEquipped() const {
  if (transform().childCount() == 0) return nullptr;
  return transform().GetChild(0)->gameObject().GetComponent<ItemEquipment>();
}

bool ItemSticker::IsEmpty() const { return transform().childCount() == 0; }

}  // namespace game
