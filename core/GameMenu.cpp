/*
 * Runs the pause menu and the pointer lock that goes with it. Toggle says whether the menu is
 * drawn, and the settings panel's active state says whether that panel has taken its place; each
 * method that changes either one also sets the pointer lock. Leaving a game goes through the game
 * manager's QuitGame.
 */
#include "core/GameMenu.h"

#include "core/GameManager.h"
#include "core/Quarnel.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Gui.h"

namespace game {

void SetPointerLocked(eng::Runtime& rt, bool locked) {
  if (auto* input = rt.GetModule<eng::Input>()) input->SetPointerLocked(locked);
}

bool PauseMenuOpen(eng::Runtime& rt) {
  for (GameMenu* menu : rt.FindObjectsOfType<GameMenu>()) {
    // Opening the settings clears Toggle, so the panel has to be tested as well for the game to
    // stay paused behind it.
    if (menu->Toggle || (menu->Settings && menu->Settings->activeSelf())) return true;
  }
  return false;
}

bool TypingInTextField(eng::Runtime& rt) {
  auto* gui = rt.GetModule<eng::ui::Gui>();
  if (!gui) return false;
  const std::string name = gui->NameOfFocusedControl();
  if (name.empty()) return false;
  const eng::ui::GuiCommand* field = gui->FindControl(name);
  // A focused button has a name too, so the control's kind decides.
  return field && field->kind == eng::ui::GuiControl::TextField && field->focused;
}

void GameMenu::Update() {
  auto* input = runtime().GetModule<eng::Input>();
  if (!input || !input->GetKeyDown(eng::Key::Escape) || TypingInTextField(runtime())) return;
  // Escape steps back from the settings to the menu, and a second press closes the menu. Without
  // this branch the first press would switch Toggle on with the panel still showing.
  if (Settings && Settings->activeSelf()) {
    CloseSettings();
    return;
  }
  Toggle = !Toggle;
  SetPointerLocked(runtime(), !Toggle);
}

void GameMenu::OpenSettings() {
  if (!Settings) return;
  Toggle = false;
  Settings->SetActive(true);
  SetPointerLocked(runtime(), false);
}

void GameMenu::CloseSettings() {
  if (Settings) Settings->SetActive(false);
  Toggle = true;
  SetPointerLocked(runtime(), false);
}

void GameMenu::Resume() {
  Toggle = false;
  SetPointerLocked(runtime(), true);
}

void GameMenu::Disconnect() {
  Toggle = false;
  if (GameManager* gm = Quarnel(runtime()).gameManager.Get()) gm->QuitGame();
  // The pointer is freed even when no game manager is registered, since the menu scene needs it.
  SetPointerLocked(runtime(), false);
}

void GameMenu::OnGUI() {
  if (!Toggle) return;
  auto* gui = runtime().GetModule<eng::ui::Gui>();
  if (!gui) return;
  if (!skin.empty()) gui->SetSkin(skin);
  const float w = static_cast<float>(gui->ScreenWidth());
  const float h = static_cast<float>(gui->ScreenHeight());
  if (!BG.empty()) gui->DrawTexture({0, 0, w, h}, BG);
  // On an 800 by 600 screen the buttons start at x 270 with tops at 220, 280 and 340, leaving 10
  // units between them.
  if (gui->Button({w / 2 - 130, h / 2 - 80, 260, 50}, "Resume")) Resume();
  if (gui->Button({w / 2 - 130, h / 2 - 20, 260, 50}, "Disconnect")) Disconnect();
  if (Settings && gui->Button({w / 2 - 130, h / 2 + 40, 260, 50}, "Settings")) OpenSettings();
  // A copy, so the larger title font does not change the skin's own label style.
  eng::ui::GuiStyle title = gui->Skin().label;
  title.fontSize = 50;
  title.alignment = eng::ui::TextAnchor::MiddleCenter;
  title.textColor = eng::Color{1, 1, 1, 1};
  gui->Label({0, h / 2 - 180, w, 30}, "Main menu", title);
}

void GameMenuCanvas::Resume() {
  SetPointerLocked(runtime(), true);
  // This variant has no Toggle: its object being active is what shows the panel.
  gameObject().SetActive(false);
}

void GameMenuCanvas::Disconnect() {
  if (GameManager* gm = Quarnel(runtime()).gameManager.Get()) gm->QuitGame();
  SetPointerLocked(runtime(), false);
  gameObject().SetActive(false);
}

}  // namespace game
