/*
 * Fills an item row from its Item every frame. Both Update methods call ShowItem first and stop
 * when there is no item, leaving the widgets as they were.
 */
#include "items/GUIItemData.h"

#include "items/CharacterInventory.h"
#include "items/ItemData.h"

namespace game {

bool GUIItemData::ShowItem() {
  ItemData* item = Item.Get();
  if (!item) return false;
  // An item without a picture path leaves the icon's sprite and enabled state untouched.
  if (eng::ui::Image* icon = Icon.Get(); icon && !item->ImageSprite.path.empty()) {
    icon->SetEnabled(true);
    icon->sprite = item->ImageSprite;
  }
  if (eng::ui::Text* name = Name.Get()) {
    name->SetEnabled(true);
    name->text = item->ItemName;
  }
  return true;
}

void GUIItemData::Update() {
  if (!ShowItem()) return;
  if (eng::ui::Text* num = Num.Get()) num->SetEnabled(true);
}

void GUIItemDataNeed::Update() {
  if (!ShowItem()) return;
  CharacterInventory* inventory = Inventory.Get();
  eng::ui::Text* num = Num.Get();
  // Without an inventory the count keeps its last text and colour.
  if (!inventory || !num) return;
  num->SetEnabled(true);
  if (inventory->CheckItem(Item.Get(), Need)) {
    num->text = "X " + std::to_string(Need) + " Ready";
    num->color = Ready;
  } else {
    num->text = "X " + std::to_string(Need);
    num->color = NotReady;
  }
}

}  // namespace game
