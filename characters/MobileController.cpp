/*
 * Turns touch axes and buttons into calls on the FPSController of the body this device owns.
 * Update does nothing until such a body exists and touch controls with at least one button are
 * enabled. Past that gate it shows the controls, switches the keyboard reader off and sets the
 * MouseLock mobile flag before it sends any command.
 */
#include "characters/MobileController.h"

#include "characters/CharacterSystem.h"
#include "characters/FPSController.h"
#include "characters/FPSInputController.h"
#include "characters/MouseLock.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"

namespace game {

// Searched for again at each call, so a replaced body is picked up; null while this device owns
// none, which callers must check.
FPSController* MobileController::LocalController() const {
  for (FPSController* fps : runtime().FindObjectsOfType<FPSController>()) {
    if (fps->character && fps->character->IsMine) return fps;
  }
  return nullptr;
}

void MobileController::SwithView() {
  if (FPSController* fps = LocalController()) fps->SwithView();
}

void MobileController::SwithSideView() {
  if (FPSController* fps = LocalController()) fps->SwithSideView();
}

void MobileController::Update() {
  auto* input = runtime().GetModule<eng::Input>();
  FPSController* fps = LocalController();
  // Only a device that shows on-screen controls plays by touch.
  if (!input || !fps || !input->touchControls().enabled() || input->touchControls().buttons().empty()) return;
  std::vector<eng::GameObject*> shown;
  for (const auto& c : controls) {
    if (c) shown.push_back(c.Get());
  }
  if (controls.empty()) {
    for (eng::Transform* child : transform().children()) shown.push_back(&child->gameObject());
  }
  for (eng::GameObject* c : shown) c->SetActive(true);
  // Left on, the keyboard reader could send its own commands to the same controller.
  if (auto* keyboard = fps->gameObject().GetComponent<FPSInputController>()) keyboard->SetEnabled(false);
  MouseLock::SetMobileControl(runtime(), true);

  fps->MoveCommand({input->GetAxis("Horizontal"), 0.0f, input->GetAxis("Vertical")}, input->GetButton("Jump"));
  fps->Aim({input->GetAxis("Touch X"), input->GetAxis("Touch Y")});
  fps->Trigger1(input->GetButton("Touch Fire1"));
  if (input->GetButtonDown("Fire2")) fps->Trigger2(true);
  if (input->GetButtonDown("Fire3")) {
    // One press does both, leaving a vehicle first and then using what is at hand.
    fps->OutVehicle();
    fps->Interactive();
  }
  if (input->GetButtonDown("Submit")) fps->Reload();
  fps->Checking();
}

}  // namespace game
