/*
 * Holds a free item list drawn in immediate mode and the switch for the stock panel. ItemShop
 * looks up the playing character at each purchase, and NPCDialogManager finds the display at each
 * call, so neither keeps a pointer of its own to an object that may be replaced. A missing display
 * makes the panel calls do nothing.
 */
#include "economy/StoreExtras.h"

#include "characters/CharacterSystem.h"
#include "core/Quarnel.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Gui.h"
#include "items/CharacterInventory.h"
#include "items/ItemData.h"
#include "network/PlayerManager.h"
#include "network/PlayerSeams.h"

namespace game {

bool ItemShop::Buy(ItemData* item) {
  PlayerManager* players = FindAndKeep(runtime(), Quarnel(runtime()).playerManager);
  CharacterSystem* character = players ? players->PlayingCharacter.Get() : nullptr;
  CharacterInventory* inventory = character ? character->inventory.Get() : nullptr;
  if (!inventory || !item) return false;
  // Adds one unit and reports whether the inventory returned a slot for it, so an item that was
  // not added gives false.
  return inventory->AddItemByItemData(item, 1, -1, -1) != nullptr;
}

void ItemShop::OnGUI() {
  auto* gui = runtime().GetModule<eng::ui::Gui>();
  if (!gui) return;
  for (size_t i = 0; i < Items.size(); ++i) {
    ItemData* item = Items[i].Get();
    if (!item) continue;
    // Rows are placed by list index, 80 units apart, so the third entry sits at 160. An empty
    // entry leaves a gap instead of moving the later rows up.
    const float y = 80.0f * static_cast<float>(i);
    gui->DrawTexture({10.0f, y, 50.0f, 50.0f}, item->ImageSprite);
    gui->Label({80.0f, y, 200.0f, 50.0f}, item->ItemName);
    // The button is drawn and tested in the same call; a press buys at once, and the result is not
    // shown.
    if (gui->Button({400.0f, y, 100.0f, 50.0f}, "Buy")) Buy(item);
  }
}

// Looked up each time: the display may come and go with its scene.
PanelSwitch* NPCDialogManager::Hud() const { return runtime().FindObjectOfType<PanelSwitch>(true); }

void NPCDialogManager::Start() {
  if (PanelSwitch* hud = Hud()) hud->OpenPanel(kStockPanel);
}

void NPCDialogManager::OpenStock(CharacterInventory& stock) {
  // The listing is filled before the panel opens, so the panel comes up with this container's
  // items. Without a listing the panel still opens.
  if (eng::GameObject* list = SecondItemLoader.Get()) {
    if (auto* listing = list->GetComponent<StockListing>()) listing->OpenInventory(stock, "Stock");
  }
  if (PanelSwitch* hud = Hud()) hud->OpenPanel(kStockPanel);
}

void NPCDialogManager::CloseStock() {
  if (PanelSwitch* hud = Hud()) hud->ClosePanel(kStockPanel);
}

}  // namespace game
