#pragma once
// Dragging cells and quick-bar slots, and the places they can be dropped: another cell (a swap), a
// grid (a move with a count), a quick-bar slot (a shortcut).
#include <string>

#include "engine/input/Key.h"
#include "engine/scene/Component.h"
#include "engine/scene/Types.h"
#include "engine/ui/PointerEvents.h"
#include "items/ItemRecords.h"

namespace game {

class CharacterInventory;
class GUIItemCollector;
class GUIItemLoader;

// Drag source on a grid cell.
class DragItem : public eng::Behaviour,
                 public eng::ui::BeginDragHandler,
                 public eng::ui::DragHandler,
                 public eng::ui::EndDragHandler {
 public:
  VK_COMPONENT(DragItem)
  bool dragOnSurfaces = false;
  eng::Ref<GUIItemCollector> GUIItem;

  GUIItemCollector* Cell() const;
  void OnBeginDrag(eng::ui::PointerEventData& e) override;
  void OnDrag(eng::ui::PointerEventData& e) override;
  void OnEndDrag(eng::ui::PointerEventData& e) override;

  static void Describe(auto& t) {
    t.Field("dragOnSurfaces", &DragItem::dragOnSurfaces);
    t.Field("GUIItem", &DragItem::GUIItem);
  }
};

// Drag source on a quick-bar slot.
class DragShortcut : public eng::Behaviour,
                     public eng::ui::BeginDragHandler,
                     public eng::ui::DragHandler,
                     public eng::ui::EndDragHandler {
 public:
  VK_COMPONENT(DragShortcut)
  bool dragOnSurfaces = false;

  void OnBeginDrag(eng::ui::PointerEventData& e) override;
  void OnDrag(eng::ui::PointerEventData& e) override;
  void OnEndDrag(eng::ui::PointerEventData& e) override;

  static void Describe(auto& t) { t.Field("dragOnSurfaces", &DragShortcut::dragOnSurfaces); }
};

// On the drag icon: hides it once nothing drags it any more.
class DragIconHanddle : public eng::Behaviour {
 public:
  VK_COMPONENT(DragIconHanddle)
  eng::Ref<eng::GameObject> Owner;
  int Type = 0;  // 0 a cell, 1 a quick-bar slot

  void LateUpdate() override;
  static void Describe(auto&) {}
};

// Drop target on a cell: swaps the dropped slot with this one.
class DropSwapItem : public eng::Behaviour, public eng::ui::DropHandler {
 public:
  VK_COMPONENT(DropSwapItem)
  eng::Ref<GUIItemCollector> GUIItem;

  void OnDrop(eng::ui::PointerEventData& e) override;
  static void Describe(auto& t) { t.Field("GUIItem", &DropSwapItem::GUIItem); }
};

// Drop target on a whole grid: moves part of the dropped slot into the grid's inventory.
class DropStockArea : public eng::Behaviour, public eng::ui::DropHandler {
 public:
  VK_COMPONENT(DropStockArea)
  eng::Ref<CharacterInventory> inventory;
  eng::Ref<GUIItemLoader> loader;
  bool IsMine = false;
  std::string Type;
  // The last cell dropped here; its slot and inventory are kept, since the cell goes at the next rebuild.
  Slot itemDrop;
  eng::Ref<CharacterInventory> itemDropInventory;
  std::string itemDropType;

  void OnDrop(eng::ui::PointerEventData& e) override;
  // The move with a count: at least 1, at most what the dropped slot holds.
  void Trade(int number);
  void Start() override;

  static void Describe(auto& t) {
    t.Field("loader", &DropStockArea::loader);
    t.Field("IsMine", &DropStockArea::IsMine);
    t.Field("Type", &DropStockArea::Type);
  }
};

// A quick-bar slot: shows the own slot with its shortcut number, uses it on its key, and takes a
// cell dropped on it as its new shortcut.
class DropShortcut : public eng::Behaviour, public eng::ui::DropHandler {
 public:
  VK_COMPONENT(DropShortcut)
  int ShortcutIndex = 0;
  eng::Key Key = eng::Key::Alpha1;
  eng::Ref<GUIItemCollector> guiItem;

  void UseItem();
  void OnDrop(eng::ui::PointerEventData& e) override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;

  static void Describe(auto& t) {
    t.Field("ShortcutIndex", &DropShortcut::ShortcutIndex);
    t.Field("Key", &DropShortcut::Key);
    t.Field("guiItem", &DropShortcut::guiItem);
  }
};

// Drop target on a quick-bar slot for another quick-bar slot: the two exchange their shortcuts.
class DropSwapShortcut : public eng::Behaviour, public eng::ui::DropHandler {
 public:
  VK_COMPONENT(DropSwapShortcut)
  eng::Ref<GUIItemCollector> guiItem;

  void OnDrop(eng::ui::PointerEventData& e) override;
  static void Describe(auto& t) { t.Field("guiItem", &DropSwapShortcut::guiItem); }
};

}  // namespace game
