/*
 * Keeps the item grids in step with their inventories by polling. UpdateFunction compares the
 * inventory's UpdateCount with updateTmp and rebuilds the whole grid when they differ;
 * UpdateGUIInventory then clears it and hands the filled slots to AddItemToRaw, which places them
 * using numItem and numRaw as a cursor. The player grid follows LocalPlayerInventory every frame,
 * while the container grid is bound by OpenInventory. Between rebuilds the cells refresh
 * themselves from the slot they hold.
 */
#include "items/GUIItemLoader.h"

#include "characters/CharacterSystem.h"
#include "core/Quarnel.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "items/CharacterInventory.h"
#include "items/InventoryDragDrop.h"
#include "items/InventoryScreen.h"
#include "items/ItemData.h"
#include "network/PlayerManager.h"

namespace game {

// The inventory screen's Player takes precedence over the playing character's inventory; the
// result may be null.
CharacterInventory* LocalPlayerInventory(eng::Runtime& rt) {
  InventoryScreen* screen = InventoryScreen::Of(rt);
  if (CharacterInventory* set = screen ? screen->Player.Get() : nullptr) return set;
  PlayerManager* players = Quarnel(rt).playerManager.Get();
  CharacterSystem* body = players ? players->PlayingCharacter.Get() : nullptr;
  return body ? body->inventory.Get() : nullptr;
}

// ---- cell

void GUIItemCollector::Refresh() {
  const bool filled = Item && Item->Item && Item->Num > 0;
  if (eng::ui::Text* num = Num.Get()) {
    num->SetEnabled(filled);
    if (filled) num->text = std::to_string(Item->Num);
  }
  const bool picture = filled && !Item->Item->ImageSprite.empty();
  if (eng::ui::Image* icon = Icon.Get()) {
    icon->SetEnabled(picture);
    if (picture) icon->sprite = Item->Item->ImageSprite;
  }
  // The name stands in for a missing picture (the tooltip names the item either way).
  if (eng::ui::Text* label = Label.Get()) {
    // A picture counts only if there is an Icon to show it; without one the name appears.
    const bool named = filled && (!picture || !Icon);
    label->SetEnabled(named);
    if (named) label->text = Item->Item->ItemName;
  }
  UpdateEnabled = filled;
}

// ---- grid

void GUIItemLoader::OnEnable() {
  if (currentInventory) UpdateGUIInventory();
}

void GUIItemLoader::UpdateFunction() {
  CharacterInventory* inventory = currentInventory.Get();
  if (!inventory) return;
  // Tests for a difference, not for growth, so a counter that went down also rebuilds.
  if (inventory->UpdateCount.Get() == updateTmp) return;
  updateTmp = inventory->UpdateCount.Get();
  UpdateGUIInventory();
}

void GUIItemLoader::UpdateGUIInventory() {
  Clear();
  CharacterInventory* inventory = currentInventory.Get();
  if (!inventory) return;
  // Recorded here too, so that a direct call from OnEnable or OpenInventory is not followed by a
  // second build in the next Update.
  updateTmp = inventory->UpdateCount.Get();
  for (const Slot& slot : inventory->Items) {
    if (slot && slot->Num > 0 && slot->Item && slot->Index >= 0) AddItemToRaw(slot);
  }
}

void GUIItemLoader::Clear() {
  numRaw = 0;
  numItem = 0;
  if (!Canvas) return;
  for (eng::Transform* child : Canvas->transform().children()) runtime().Destroy(&child->gameObject());
}

void GUIItemLoader::AddItemToRaw(const Slot& item) {
  if (!Canvas || !Item) return;
  eng::GameObject* cell = runtime().Instantiate(Item, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), &Canvas->transform());
  if (!cell) return;
  if (auto* collector = cell->GetComponent<GUIItemCollector>()) {
    collector->Item = item;
    // The inventory and Type travel with the cell, because the drop targets judge a dragged cell
    // by them.
    collector->currentInventory = currentInventory;
    collector->Type = Type;
    collector->Refresh();
  }
  auto* rect = cell->GetComponent<eng::ui::RectTransform>();
  const glm::vec2 size = rect ? rect->Size() : glm::vec2(0.0f);
  if (rect) {
    // With Spacing 3, Size 5 and cells of 50 by 50, the seventh item has numItem 1 and numRaw 1
    // and lands at (56, -56).
    rect->anchoredPosition = {Spacing + (size.x + Spacing) * static_cast<float>(numItem),
                              -(Spacing + (size.y + Spacing) * static_cast<float>(numRaw))};
  }
  // Taken before the cursor wraps: the fifth cell moves numRaw to 1, yet the height must be worked
  // out for row 0.
  const int row = numRaw;
  if (++numItem >= Size) {
    numItem = 0;
    ++numRaw;
  }
  Canvas->SetHeight((size.y + Spacing) * static_cast<float>(row + 1));
}

// ---- the two grids

void GUIPlayerItemLoader::Start() {
  if (!dropArea) dropArea = gameObject().GetComponent<DropStockArea>();
}

void GUIPlayerItemLoader::Update() {
  CharacterInventory* own = LocalPlayerInventory(runtime());
  if (!own) return;
  if (currentInventory.Get() != own) {
    currentInventory = own;
    // One below the current count forces a mismatch in UpdateFunction, even when the old and new
    // inventories have equal counters.
    updateTmp = own->UpdateCount.Get() - 1;  // a new inventory always rebuilds
  }
  if (DropStockArea* area = dropArea.Get()) area->inventory = own;
  UpdateFunction();
}

void GUIIStockItemLoader::Start() {
  if (!dropArea) dropArea = gameObject().GetComponent<DropStockArea>();
}

void GUIIStockItemLoader::OpenInventory(CharacterInventory* inventory, const std::string& type) {
  // Set before the rebuild, since each new cell copies Type.
  Type = type;
  currentInventory = inventory;
  // The lookup covers a container opened before Start has bound dropArea.
  if (DropStockArea* area = dropArea ? dropArea.Get() : gameObject().GetComponent<DropStockArea>()) {
    area->inventory = inventory;
  }
  // Builds at once; a null inventory leaves the grid empty, because the clearing comes before the
  // null check.
  UpdateGUIInventory();
}

void GUIIStockItemLoader::Update() {
  if (currentInventory) UpdateFunction();
}

}  // namespace game
