#include "characters/FPSInputController.h"

#include "characters/CharacterSystem.h"
#include "characters/FPSController.h"
#include "characters/MouseLock.h"
#include "core/GameMenu.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "items/InventoryScreen.h"

namespace game {

bool FPSInputController::OwnBody() const {
  FPSController* fps = fpsControl.Get();
  CharacterSystem* body = fps ? fps->character.Get() : nullptr;
  return body && body->IsMine;
}

void FPSInputController::Start() {
  if (!fpsControl) fpsControl = gameObject().GetComponent<FPSController>();
}

void FPSInputController::Update() {
  FPSController* fps = fpsControl.Get();
  auto* input = runtime().GetModule<eng::Input>();
  // Every body carries this component; only the local player's own body reads the device, and only
  // it may take the pointer.
  if (!fps || !input || !OwnBody()) return;
  if (!lockedOnce_) {
    lockedOnce_ = true;
    MouseLock::SetMouseLocked(runtime(), true);
  }
  // Where the world has a pause menu, Escape is the menu's and no click plays while it is open.
  const bool hasPauseMenu = runtime().FindObjectOfType<GameMenu>() != nullptr;
  if (PauseMenuOpen(runtime()) || MouseLock::PointerHeld(runtime())) return;
  if (MouseLock::TakeRelock(runtime())) MouseLock::SetMouseLocked(runtime(), true);  // a screen closed
  if (TypingInTextField(runtime()) || InventoryScreen::KeysBusy(runtime())) {
    fps->MoveCommand({0.0f, 0.0f, 0.0f}, false);  // the keys are typing: the body stands
    return;
  }
  if (!hasPauseMenu && input->GetKeyDown(eng::Key::Escape)) MouseLock::SetMouseLocked(runtime(), false);
  const bool locked = MouseLock::MouseLocked(runtime());
  // A click on the game window takes the pointer back; that click does not fire.
  // The inventory screen holds the pointer too: its clicks are the screen's, never a relock.
  const bool relock = !locked && input->GetButtonDown("Fire1") && !input->GetKeyDown(eng::Key::Escape) &&
                      !InventoryScreen::IsOpen(runtime());
  if (relock) MouseLock::SetMouseLocked(runtime(), true);

  fps->MoveCommand({input->GetAxis("Horizontal"), 0.0f, input->GetAxis("Vertical")}, input->GetButton("Jump"));
  if (input->GetButtonDown(actions::kCrouch)) fps->Sit();
  if (input->GetButtonDown(actions::kInteract)) {
    fps->OutVehicle();
    fps->Interactive();
  }
  if (input->GetButtonDown(actions::kTalk)) fps->NPC();
  if (fps->character) fps->character->Sprint = input->GetButton(actions::kSprint);
  if (locked) {
    fps->Aim({input->GetAxis("Mouse X"), input->GetAxis("Mouse Y")});
    fps->Trigger1(input->GetButton("Fire1"));
    if (input->GetButtonDown("Fire2")) fps->Trigger2(true);
    if (input->GetButtonUp("Fire2")) fps->Trigger2(false);
  } else {
    fps->Aim({0.0f, 0.0f});
  }
  if (input->GetButtonDown(actions::kSwitchView)) fps->SwithView();
  if (input->GetButtonDown(actions::kSwitchSide)) fps->SwithSideView();
  if (input->GetButtonDown(actions::kReload)) fps->Reload();
  fps->Checking();
}

}  // namespace game
