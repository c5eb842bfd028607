/*
 * Fills a recipe row from its Crafter: Awake hides name and icon, ShowResult runs every frame and
 * reveals them once there is a result, and Craft passes the press to the list.
 */
#include "items/GUICraft.h"

#include "items/GUICraftListLoader.h"
#include "items/ItemData.h"

namespace game {

void GUICraft::Awake() {
  if (eng::ui::Text* name = Name.Get()) name->SetEnabled(false);
  if (eng::ui::Image* icon = Icon.Get()) icon->SetEnabled(false);
}

void GUICraft::Craft() {
  if (GUICraftListLoader* list = CrafterLoader.Get()) list->SelectCraft(Index, Crafter);
}

void GUICraft::ShowResult() {
  ItemData* result = Crafter ? Crafter->ItemResult.Get() : nullptr;
  if (!result) return;
  if (eng::ui::Text* name = Name.Get()) {
    name->SetEnabled(true);
    name->text = result->ItemName;
  }
  // Without a sprite path the icon stays as it was.
  if (eng::ui::Image* icon = Icon.Get(); icon && !result->ImageSprite.path.empty()) {
    icon->SetEnabled(true);
    icon->sprite = result->ImageSprite;
  }
}

}  // namespace game
