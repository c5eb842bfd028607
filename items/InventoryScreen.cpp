/*
 * Opens and closes the player's inventory panel and the container panel, and keeps the pointer
 * lock and the quick bar in step with them. Update drives it each frame: it looks up the local
 * player, hides everything when there is none alive, and otherwise reads the toggle key and passes
 * touches on if asked to. Whether the screen is open is not stored but read from the active state
 * of the two panels. Other code reaches the screen through the static methods, which share one
 * cached reference per runtime.
 */
#include "items/InventoryScreen.h"

#include "characters/CharacterSystem.h"
#include "characters/MouseLock.h"
#include "characters/VehicleSeams.h"
#include "core/GameMenu.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Gui.h"
#include "engine/ui/InputField.h"
#include "items/CharacterInventory.h"
#include "items/GUIItemLoader.h"
#include "items/InventoryTooltips.h"

namespace game {
namespace {

void SetShown(eng::GameObject* obj, bool shown) {
  if (obj && obj->activeSelf() != shown) obj->SetActive(shown);
}

}  // namespace

namespace {

// The device's screen, kept once found: every cell and quick-bar slot asks for it each frame.
struct ScreenOfDevice {
  eng::Ref<InventoryScreen> screen;
};

}  // namespace

InventoryScreen* InventoryScreen::Of(eng::Runtime& rt) {
  auto& found = rt.State<ScreenOfDevice>();
  // An empty reference triggers a new search, so while no screen exists every call searches the
  // scene again.
  if (!found.screen) found.screen = eng::Ref<InventoryScreen>(rt.FindObjectOfType<InventoryScreen>());
  return found.screen.Get();
}

bool InventoryScreen::IsOpen(eng::Runtime& rt) {
  InventoryScreen* screen = Of(rt);
  return screen && screen->Opened();
}

bool InventoryScreen::KeysBusy(eng::Runtime& rt) {
  if (PauseMenuOpen(rt) || TypingInTextField(rt)) return true;
  auto* gui = rt.GetModule<eng::ui::Gui>();
  eng::GameObject* selected = gui ? gui->pointer().selected() : nullptr;
  auto* field = selected ? selected->GetComponent<eng::ui::InputField>() : nullptr;
  return field && field->isFocused();
}

bool InventoryScreen::Opened() const {
  return (Inventory && Inventory->activeSelf()) || (InventoryTrade && InventoryTrade->activeSelf());
}

void InventoryScreen::Start() {
  SetShown(Inventory.Get(), false);
  SetShown(InventoryTrade.Get(), false);
  if (ImageDrag) SetShown(&ImageDrag->gameObject(), false);
}

void InventoryScreen::SetLocked(bool locked) {
  if (MouseLock::MouseLocked(runtime()) != locked) MouseLock::SetMouseLocked(runtime(), locked);
}

void InventoryScreen::ToggleInventory() {
  const bool open = !(Inventory && Inventory->activeSelf());
  // Opening shows only the player's panel. Closing also takes down the container panel and the
  // trade and use tooltips, which would otherwise outlive the screen.
  SetShown(Inventory.Get(), open);
  if (!open) {
    SetShown(InventoryTrade.Get(), false);
    if (TooltipTrade* dialog = TooltipTrade::Instance(runtime())) dialog->Cancel();
    if (TooltipUsing* menu = TooltipUsing::Instance(runtime())) menu->HideTooltip();
  }
  // The pointer is locked exactly when the screen ended closed.
  SetLocked(!open);
}

void InventoryScreen::CloseInventory() {
  if (Opened()) {
    // The container panel may be open alone. Showing the player's panel first makes
    // ToggleInventory see an open screen and take its closing branch.
    SetShown(Inventory.Get(), true);
    ToggleInventory();
  }
}

void InventoryScreen::OpenSecondInventory(CharacterInventory* inventory, const std::string& type) {
  if (InventoryTrade && InventoryTrade->activeSelf()) {
    // Only the container panel closes; the player's own panel stays as it is.
    CloseSecondInventory();
    return;
  }
  if (GUIIStockItemLoader* grid = SecondItemLoader.Get()) grid->OpenInventory(inventory, type);
  SetShown(InventoryTrade.Get(), true);
  SetShown(Inventory.Get(), true);
  SetLocked(false);
}

void InventoryScreen::CloseSecondInventory() {
  SetShown(InventoryTrade.Get(), false);
  if (TooltipTrade* dialog = TooltipTrade::Instance(runtime())) dialog->Cancel();
}

void InventoryScreen::Update() {
  // Nothing to show without a living player of this device.
  CharacterInventory* own = LocalPlayerInventory(runtime());
  // An inventory with no character set counts as a living player.
  const bool player = own && (!own->character || own->character->IsAlive);
  // At the wheel the hands are on it: the quick bar gives way to the car's own line.
  SetShown(QuickBar.Get(), player && !ActivePlayerVehicle(runtime()).Get());
  if (!player) {
    if (Opened()) {
      SetShown(Inventory.Get(), false);
      SetShown(InventoryTrade.Get(), false);
    }
    return;
  }
  auto* input = runtime().GetModule<eng::Input>();
  if (input && input->GetKeyDown(ToggleKey) && !KeysBusy(runtime())) ToggleInventory();
  if (Opened()) {
    // Repeated each frame, so a lock set elsewhere does not last while the screen is open.
    SetLocked(false);
    if (TouchToPointer) ForwardTouches();
  }
}

void InventoryScreen::ForwardTouches() {
  auto* input = runtime().GetModule<eng::Input>();
  auto* gui = runtime().GetModule<eng::ui::Gui>();
  if (!input || !gui) return;
  for (const eng::TouchPoint& touch : input->Touches()) {
    // One finger at a time acts as the pointer, and a negative touchId_ means none does. If touch
    // 3 begins first, touch 4 is ignored until 3 ends or is cancelled. Touches that begin on a
    // control are not taken.
    if (touchId_ < 0 && touch.phase == eng::TouchPhase::Began && !touch.onControl) {
      touchId_ = touch.id;
      gui->PointerMove(touch.position);
      gui->PointerDown(touch.position, 0);
      continue;
    }
    if (touch.id != touchId_) continue;
    if (touch.phase == eng::TouchPhase::Ended || touch.phase == eng::TouchPhase::Canceled) {
      gui->PointerMove(touch.position);
      gui->PointerUp(touch.position, 0);
      touchId_ = -1;
    } else {
      gui->PointerMove(touch.position);
    }
  }
}

}  // namespace game
