/*
 * Builds the recipe list as a stack of rows, keeping a running y that grows downward. Every
 * rebuild goes through SetupCrafterList, which clears the area, places a row per recipe and lets
 * DrawNeeds add the ingredient rows under the expanded one and report the height they took. Start,
 * a later OnEnable and SelectCraft all lead there, and indexSelected carries the selection from
 * one build to the next.
 */
#include "items/GUICraftListLoader.h"

#include "characters/CharacterSystem.h"
#include "core/Quarnel.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "items/CharacterInventory.h"
#include "items/GUICraft.h"
#include "items/GUICrafting.h"
#include "items/GUIItemData.h"
#include "items/ItemCrafterManager.h"
#include "network/PlayerManager.h"

namespace game {
namespace {

// A row without a RectTransform counts as zero high, so the next row lands at the same y.
float HeightOf(const eng::GameObject& row) {
  auto* rect = row.GetComponent<eng::ui::RectTransform>();
  return rect ? rect->Height() : 0.0f;
}

// A copy of `prefab` under the list area at (x, -y), at the template's own scale.
eng::GameObject* PlaceRow(eng::Runtime& rt, const eng::Template& prefab, eng::ui::RectTransform& area, float y) {
  eng::GameObject* row = rt.Instantiate(prefab, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), &area.transform());
  if (!row) return nullptr;
  // y counts down from the top, hence the minus: y = 40 puts the row at (5, -40).
  if (auto* rect = row->GetComponent<eng::ui::RectTransform>()) rect->anchoredPosition = {GUICraftListLoader::kLeftMargin, -y};
  row->transform().SetLocalScale(prefab.Get()->transform().localScale());
  return row;
}

}  // namespace

// The loader's own Inventory wins. Otherwise any missing link from player manager to character
// gives null, which callers must accept.
CharacterInventory* GUICraftListLoader::LocalInventory() const {
  if (CharacterInventory* own = Inventory.Get()) return own;
  PlayerManager* players = Quarnel(runtime()).playerManager.Get();
  CharacterSystem* body = players ? players->PlayingCharacter.Get() : nullptr;
  return body ? body->inventory.Get() : nullptr;
}

void GUICraftListLoader::OnEnable() {
  // The first showing builds in Start, once every field is bound.
  if (started_) SetupCrafterList();
}

void GUICraftListLoader::SetupCrafterList() {
  // Set before the early return below, so a build that found no manager or area is tried again at
  // the next OnEnable.
  started_ = true;
  ItemCrafterManager* manager = FindAndKeep(runtime(), Quarnel(runtime()).itemCraftManager);
  eng::ui::RectTransform* area = Canvas.Get();
  if (!manager || !area || !GUICraftPrefab) return;
  // Cleared only after the checks, so a build that cannot run leaves the old rows standing.
  Clear();
  float y = 0.0f;
  for (size_t i = 0; i < manager->ItemCraftList.size(); ++i) {
    const ItemCrafter& recipe = manager->ItemCraftList[i];
    // With indexSelected = 2 only i == 2 expands; -1 matches no index. Without the expanded
    // template the recipe stays a collapsed row and gets no ingredients.
    const bool expanded = static_cast<int>(i) == indexSelected && GUICraftingPrefab;
    eng::GameObject* row = PlaceRow(runtime(), expanded ? GUICraftingPrefab : GUICraftPrefab, *area, y);
    if (!row) break;
    if (auto* craft = row->GetComponent<GUICraft>()) {
      // The address of the list element, not a copy: GUICrafting compares this pointer with the
      // manager's ItemSelected to recognise its own recipe.
      craft->Crafter = &recipe;
      craft->CrafterLoader = this;
      craft->Index = static_cast<int>(i);
    }
    // Passed on only when set; otherwise the row finds the player's inventory by the same fallback
    // as LocalInventory.
    if (auto* open = row->GetComponent<GUICrafting>(); open && Inventory) open->Inventory = Inventory;
    const float h = HeightOf(*row);
    // Ingredients start at the row's bottom edge. With y = 60, h = 50 and three needs of 20, they
    // sit at 110, 130 and 150, extra is 60 and the next recipe starts at 170.
    const float extra = expanded ? DrawNeeds(recipe, y + h) : 0.0f;
    y += h + extra;
  }
  area->SetHeight(y);
}

void GUICraftListLoader::SelectCraft(int index, const ItemCrafter*) {
  // Picking 3 while 3 is open gives -1; picking 3 while 1 is open gives 3, so at most one recipe
  // is expanded.
  indexSelected = indexSelected == index ? -1 : index;
  SetupCrafterList();
}

float GUICraftListLoader::DrawNeeds(const ItemCrafter& crafter, float offset) {
  eng::ui::RectTransform* area = Canvas.Get();
  if (!area || !GUICraftNeed) return 0.0f;
  CharacterInventory* inventory = LocalInventory();
  const float rowHeight = HeightOf(*GUICraftNeed.Get());
  float total = 0.0f;
  for (size_t j = 0; j < crafter.ItemNeeds.size(); ++j) {
    // Positions step by the template's height, while the total adds up the rows actually made.
    eng::GameObject* row = PlaceRow(runtime(), GUICraftNeed, *area, rowHeight * static_cast<float>(j) + offset);
    if (!row) break;
    if (auto* need = row->GetComponent<GUIItemDataNeed>()) {
      need->Item = crafter.ItemNeeds[j].Item;
      need->Need = crafter.ItemNeeds[j].Num;
      need->Inventory = inventory;
    }
    total += HeightOf(*row);
  }
  return total;
}

void GUICraftListLoader::Clear() {
  eng::ui::RectTransform* area = Canvas.Get();
  if (!area) return;
  // At the end of the frame: the row whose button asked for the rebuild is still running.
  for (eng::Transform* row : area->transform().children()) {
    // Hidden at once, since the destruction comes later and the old rows would otherwise show
    // among the new ones.
    row->gameObject().SetActive(false);
    runtime().Destroy(&row->gameObject());
  }
}

}  // namespace game
