/*
 * Drives the expanded recipe row from the crafting manager's state and passes confirm and cancel
 * on to it. Each Update works out whether this row's recipe is the one running, then shows the
 * progress bar and the craft button to match. ConfirmCraft leaves both alone and relies on the
 * next Update to bring them in line.
 */
#include "items/GUICrafting.h"

#include <cmath>

#include "characters/CharacterSystem.h"
#include "characters/ValueBar.h"
#include "core/Quarnel.h"
#include "engine/runtime/Routine.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "items/CharacterInventory.h"
#include "items/ItemCrafterManager.h"
#include "items/ItemData.h"
#include "network/PlayerManager.h"

namespace game {
namespace {

// Acts only on a real change, so Update can call it every frame, and accepts a null object.
void SetShown(eng::GameObject* obj, bool shown) {
  if (obj && obj->activeSelf() != shown) obj->SetActive(shown);
}

eng::Routine Fade(eng::Ref<eng::GameObject> notice) {
  co_await eng::WaitSeconds{GUICrafting::kFullNoticeSeconds};
  SetShown(notice.Get(), false);
}

}  // namespace

CharacterInventory* GUICrafting::LocalInventory() const {
  if (CharacterInventory* own = Inventory.Get()) return own;
  PlayerManager* players = Quarnel(runtime()).playerManager.Get();
  CharacterSystem* body = players ? players->PlayingCharacter.Get() : nullptr;
  return body ? body->inventory.Get() : nullptr;
}

void GUICrafting::Update() {
  ItemCrafterManager* manager = Quarnel(runtime()).itemCraftManager.Get();
  if (!manager) return;
  // The recipe is recognised by pointer. Testing Crafter first keeps a row without a recipe from
  // matching an empty ItemSelected.
  const bool running = manager->crafting && Crafter && manager->ItemSelected == Crafter;
  if (ValueBar* bar = Process.Get()) {
    SetShown(&bar->gameObject(), running);
    if (running) {
      // The bar fills as the time left runs out.
      bar->ValueMax = 1.0f;
      bar->Value = manager->Progress();
      // Rounded down: 3.8 seconds left reads "3 SEC."
      bar->CustomText = std::to_string(static_cast<long long>(std::floor(manager->CraftingDuration))) + " SEC.";
    }
  }
  CharacterInventory* inventory = LocalInventory();
  // Hidden while any recipe runs, not just this one.
  SetShown(CraftButton.Get(), !manager->crafting && inventory && manager->CheckNeeds(Crafter, inventory));
  ShowResult();
}

void GUICrafting::ConfirmCraft() {
  SetShown(Fullinv.Get(), false);
  CharacterInventory* inventory = LocalInventory();
  // The room check comes before the manager is asked for anything, so a full inventory starts no
  // craft.
  if (inventory && !inventory->TesteInventory()) {
    SetShown(Fullinv.Get(), true);
    runtime().StartRoutine(*this, Fade(Fullinv));
    return;
  }
  ItemCrafterManager* manager = Quarnel(runtime()).itemCraftManager.Get();
  if (!manager || !inventory) return;
  // Craft is given only the inventory, so the recipe has to be selected first.
  manager->CraftSelected(Crafter);
  manager->Craft(inventory);
}

void GUICrafting::CancelCraft() {
  ItemCrafterManager* manager = Quarnel(runtime()).itemCraftManager.Get();
  // Another row's running recipe is left alone; Craft below is called in either case.
  if (manager && manager->crafting && manager->ItemSelected == Crafter) manager->CancelCraft();
  Craft();
}

}  // namespace game
