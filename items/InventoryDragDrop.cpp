/*
 * Handles dragging of cells and quick-bar slots and what happens where they land. The drag sources
 * share one icon taken from InventoryScreen, and the drop targets tell what was dragged by its
 * components: DragItem for a cell, DragShortcut for a quick-bar slot. A cell dropped on a cell
 * goes to exchange::SwapSlots. A drop on a grid takes two steps: OnDrop remembers the slot and
 * opens the dialog, and Trade later moves the chosen count. Quick-bar drops only change Shortcut
 * numbers, which every DropShortcut reads again in LateUpdate.
 */
#include "items/InventoryDragDrop.h"

#include "characters/MouseLock.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "items/CharacterInventory.h"
#include "items/GUIItemLoader.h"
#include "items/InventoryExchange.h"
#include "items/InventoryScreen.h"
#include "items/InventoryTooltips.h"
#include "items/ItemData.h"

namespace game {
namespace {

// A DragItem may refer to a cell on another object, so it is asked before the object itself. Null
// when neither yields a cell.
GUIItemCollector* CellOf(eng::GameObject* obj) {
  if (!obj) return nullptr;
  if (auto* drag = obj->GetComponent<DragItem>()) return drag->Cell();
  return obj->GetComponent<GUIItemCollector>();
}

// The drag icon follows the pointer and shows what is dragged.
void BeginIcon(eng::Behaviour& source, GUIItemCollector* shown, int type, glm::vec2 at) {
  if (!source.gameObject().GetComponentInParent<eng::ui::Canvas>()) return;
  InventoryScreen* screen = InventoryScreen::Of(source.runtime());
  eng::ui::Image* icon = screen ? screen->ImageDrag.Get() : nullptr;
  if (!icon) return;
  eng::GameObject& obj = icon->gameObject();
  obj.SetActive(true);
  obj.transform().SetAsLastSibling();
  if (auto* handle = obj.GetComponent<DragIconHanddle>()) {
    // The owner lets DragIconHanddle notice that the dragged object was hidden or removed during
    // the drag, for example by a grid rebuild.
    handle->Owner = eng::Ref<eng::GameObject>(&source.gameObject());
    handle->Type = type;
  }
  const bool filled = shown && shown->Item && shown->Item->Item;
  if (filled) icon->sprite = shown->Item->Item->ImageSprite;
  // An empty source clears the label, so the name from the previous drag does not linger.
  if (auto* label = obj.GetComponentInChildren<eng::ui::Text>()) label->text = filled ? shown->Item->Item->ItemName : "";
  if (auto* rect = obj.GetComponent<eng::ui::RectTransform>()) rect->PlaceAtScreenPoint(at);
}

void MoveIcon(eng::Behaviour& source, glm::vec2 at) {
  // Sent before the icon is looked up, so the source's components hear of the drag even when there
  // is no icon.
  source.gameObject().SendMessage("Draging");
  InventoryScreen* screen = InventoryScreen::Of(source.runtime());
  eng::ui::Image* icon = screen ? screen->ImageDrag.Get() : nullptr;
  if (!icon) return;
  if (auto* rect = icon->gameObject().GetComponent<eng::ui::RectTransform>()) rect->PlaceAtScreenPoint(at);
}

void EndIcon(eng::Behaviour& source) {
  InventoryScreen* screen = InventoryScreen::Of(source.runtime());
  if (eng::ui::Image* icon = screen ? screen->ImageDrag.Get() : nullptr) icon->gameObject().SetActive(false);
}

}  // namespace

// ---- drag sources

GUIItemCollector* DragItem::Cell() const {
  if (GUIItemCollector* cell = GUIItem.Get()) return cell;
  return gameObject().GetComponent<GUIItemCollector>();
}

void DragItem::OnBeginDrag(eng::ui::PointerEventData& e) { BeginIcon(*this, Cell(), 0, e.position); }
void DragItem::OnDrag(eng::ui::PointerEventData& e) { MoveIcon(*this, e.position); }
void DragItem::OnEndDrag(eng::ui::PointerEventData&) { EndIcon(*this); }

void DragShortcut::OnBeginDrag(eng::ui::PointerEventData& e) {
  BeginIcon(*this, gameObject().GetComponent<GUIItemCollector>(), 1, e.position);
}
void DragShortcut::OnDrag(eng::ui::PointerEventData& e) { MoveIcon(*this, e.position); }
void DragShortcut::OnEndDrag(eng::ui::PointerEventData&) { EndIcon(*this); }

void DragIconHanddle::LateUpdate() {
  eng::GameObject* owner = Owner.Get();
  // Hides the icon without waiting for OnEndDrag: when the mouse gets locked, or when the owner is
  // gone or inactive.
  if (MouseLock::MouseLocked(runtime()) || !owner || !owner->activeInHierarchy()) gameObject().SetActive(false);
}

// ---- drops

void DropSwapItem::OnDrop(eng::ui::PointerEventData& e) {
  eng::GameObject* dragged = e.pointerDrag.Get();
  // Quick-bar slots are turned away even if they also carry a DragItem; they are exchanged by
  // DropSwapShortcut.
  if (!dragged || dragged->GetComponent<DragShortcut>() || !dragged->GetComponent<DragItem>()) return;
  GUIItemCollector* source = CellOf(dragged);
  GUIItemCollector* target = GUIItem ? GUIItem.Get() : gameObject().GetComponent<GUIItemCollector>();
  if (!source || !source->Item || !source->currentInventory) return;
  // Both cells must hold a slot, so an empty target is no swap, and neither is a cell dropped on
  // itself.
  if (!target || !target->Item || !target->currentInventory || source == target) return;
  // The target must be a stock or inventory cell, while the source is refused only when it is a
  // shop cell.
  if (target->Type != "Stock" && target->Type != "Inventory") return;
  if (source->Type == "Shop") return;
  CharacterInventory* own = LocalPlayerInventory(runtime());
  if (!own) return;
  exchange::SwapSlots(*own, *source->currentInventory, source->Item, *target->currentInventory, target->Item);
}

void DropStockArea::Start() {
  if (!loader) loader = gameObject().GetComponent<GUIItemLoader>();
}

void DropStockArea::OnDrop(eng::ui::PointerEventData& e) {
  eng::GameObject* dragged = e.pointerDrag.Get();
  if (!dragged || !dragged->GetComponent<DragItem>()) return;
  GUIItemCollector* cell = CellOf(dragged);
  if (!cell || !cell->Item) return;
  // Stored before the check below, so a remembered slot does not mean that a trade was offered.
  itemDrop = cell->Item;
  itemDropInventory = cell->currentInventory;
  itemDropType = cell->Type;
  GUIItemLoader* grid = loader.Get();
  // The grid's current inventory is preferred; the area's own field serves only when there is no
  // loader.
  CharacterInventory* shown = grid ? grid->currentInventory.Get() : inventory.Get();
  // A drop back into the same inventory moves nothing, so no dialog opens.
  if (!shown || shown == cell->currentInventory.Get()) return;
  if (TooltipTrade* dialog = TooltipTrade::Instance(runtime())) dialog->StartTrade(cell->Item, this);
}

// Runs after the dialog, when the container may have been closed or the grids bound anew, so the
// inventories and the open container are checked again here instead of relying on OnDrop.
void DropStockArea::Trade(int number) {
  CharacterInventory* area = inventory.Get();
  CharacterInventory* from = itemDropInventory.Get();
  CharacterInventory* own = LocalPlayerInventory(runtime());
  if (!loader || !itemDrop || !area || !from || area == from || !own) return;
  const int n = exchange::ClampCount(itemDrop, number);
  if (n < 1) return;
  // The source decides the direction. Out of the own inventory, this area must be a stock grid and
  // its inventory the one the player has open as PeerTrade.
  if (from == own) {
    if (Type != "Stock" || own->PeerTrade.Get() != area) return;
    runtime().log().Info("Move to Stock " + area->gameObject().name);
    exchange::MoveIntoContainer(*own, itemDrop, n);
    return;
  }
  // Into the own inventory, from the container it has open.
  if (itemDropType != "Stock" || area != own || own->PeerTrade.Get() != from) return;
  exchange::MoveOutOfContainer(*own, itemDrop, n);
}

// ---- quick bar

void DropShortcut::Start() {
  if (!guiItem) guiItem = gameObject().GetComponent<GUIItemCollector>();
}

void DropShortcut::Update() {
  auto* input = runtime().GetModule<eng::Input>();
  if (input && input->GetKeyDown(Key) && !InventoryScreen::KeysBusy(runtime())) UseItem();
}

void DropShortcut::LateUpdate() {
  GUIItemCollector* cell = guiItem.Get();
  if (!cell) return;
  CharacterInventory* own = LocalPlayerInventory(runtime());
  // Looked up anew each frame, after the Update calls, so a changed shortcut shows without any
  // notification. With no inventory, an empty Slot makes Refresh blank the cell.
  cell->Item = own ? own->GetItemCollectorByShortCutIndex(ShortcutIndex) : Slot();
  cell->currentInventory = eng::Ref<CharacterInventory>(own);
  cell->Refresh();
}

void DropShortcut::UseItem() {
  CharacterInventory* own = LocalPlayerInventory(runtime());
  GUIItemCollector* cell = guiItem.Get();
  if (!own || !cell) return;
  // Asked from the inventory, not the cell, whose content dates from the last LateUpdate.
  Slot shown = own->GetItemCollectorByShortCutIndex(ShortcutIndex);
  if (shown && shown->Item && shown->Num > 0) own->EquipItemByCollector(shown);
}

void DropShortcut::OnDrop(eng::ui::PointerEventData& e) {
  CharacterInventory* own = LocalPlayerInventory(runtime());
  eng::GameObject* dragged = e.pointerDrag.Get();
  if (!own || !dragged || !dragged->GetComponent<DragItem>()) return;
  GUIItemCollector* cell = CellOf(dragged);
  // Only the own inventory's slots take shortcuts.
  if (!cell || !cell->Item || cell->currentInventory.Get() != own) return;
  Slot here = own->GetItemCollectorByShortCutIndex(ShortcutIndex);
  // The slot already has this number, so there is nothing to exchange.
  if (here == cell->Item) return;
  // The exchange comes first and the plain assignment second, so the dropped slot ends up with
  // this index even when `here` is empty.
  CharacterInventory::SwarpShortcut(cell->Item, here);
  cell->Item->Shortcut = ShortcutIndex;
  // Puts the slot in the cell right away; the next LateUpdate confirms it from the inventory.
  if (guiItem) guiItem->Item = cell->Item;
}

void DropSwapShortcut::OnDrop(eng::ui::PointerEventData& e) {
  CharacterInventory* own = LocalPlayerInventory(runtime());
  eng::GameObject* dragged = e.pointerDrag.Get();
  if (!own || !dragged || !dragged->GetComponent<DragShortcut>()) return;
  auto* from = dragged->GetComponent<DropShortcut>();
  auto* to = gameObject().GetComponent<DropShortcut>();
  // Both ends need a DropShortcut, since that is where the numbers come from; a slot dropped on
  // itself is ignored.
  if (!from || !to || from == to) return;
  Slot a = own->GetItemCollectorByShortCutIndex(from->ShortcutIndex);
  Slot b = own->GetItemCollectorByShortCutIndex(to->ShortcutIndex);
  if (a && b) {
    CharacterInventory::SwarpShortcut(a, b);
  } else if (a) {
    a->Shortcut = to->ShortcutIndex;  // onto an empty quick-bar slot: it moves there
  } else if (b) {
    // An empty quick-bar slot was dragged onto a filled one, so the filled one's item takes the
    // dragged number: from 2 onto 5, the item at 5 moves to 2.
    b->Shortcut = from->ShortcutIndex;
  }
}

}  // namespace game
