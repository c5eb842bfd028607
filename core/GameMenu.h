#pragma once
// The in-game pause menu. Escape shows or hides it: open, the pointer is free and the menu offers
// "Resume", "Disconnect" (back to the menu scene) and "Settings" (the world's settings panel, when it
// has one); closed, the pointer is locked for play again.
// GameMenuCanvas is the same for the touch screen's pause panel.
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"
#include "engine/ui/GuiStyle.h"

namespace game {

class GameMenu : public eng::Behaviour {
 public:
  VK_COMPONENT(GameMenu)
  eng::ui::GuiSkinAsset skin;
  eng::Sprite BG;
  bool Toggle = false;
  eng::Ref<eng::GameObject> Settings;  // shown instead of the menu by "Settings"

  void Update() override;
  void OnGUI() override;
  void Resume();
  void Disconnect();
  void OpenSettings();
  // The settings panel's way back: the menu again.
  void CloseSettings();

  static void Describe(auto& t) {
    t.Field("skin", &GameMenu::skin);
    t.Field("BG", &GameMenu::BG);
    t.Field("Toggle", &GameMenu::Toggle);
    t.Field("Settings", &GameMenu::Settings);
    t.Method("Resume", &GameMenu::Resume);
    t.Method("Disconnect", &GameMenu::Disconnect);
    t.Method("OpenSettings", &GameMenu::OpenSettings);
    t.Method("CloseSettings", &GameMenu::CloseSettings);
  }
};

class GameMenuCanvas : public eng::Behaviour {
 public:
  VK_COMPONENT(GameMenuCanvas)
  void Resume();
  void Disconnect();
  static void Describe(auto& t) {
    t.Method("Resume", &GameMenuCanvas::Resume);
    t.Method("Disconnect", &GameMenuCanvas::Disconnect);
  }
};

// Whether any pause menu of the loaded scenes is open (play input waits while one is).
bool PauseMenuOpen(eng::Runtime& rt);
// Whether the keyboard is typing into a text field drawn on the last interface pass (the chat line):
// its keys are text then, not play or menu keys.
bool TypingInTextField(eng::Runtime& rt);
void SetPointerLocked(eng::Runtime& rt, bool locked);

}  // namespace game
