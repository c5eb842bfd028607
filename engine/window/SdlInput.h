#pragma once
// Turns SDL's device events into the input module's raw events and the interface's pointer and
// keys. Window pixels throughout (y down). Touches go to the input module (its on-screen controls
// read them); the mouse events SDL makes up from touches are left to the interface only, so a thumb
// on the stick does not also fire.

#include <map>
#include <optional>

#include <SDL.h>

#include "engine/input/Input.h"
#include "engine/ui/Gui.h"

namespace eng {

class SdlInput {
 public:
  ~SdlInput();
  // How far the mouse turns the view; scales "Mouse X" / "Mouse Y" motion (the player's setting).
  void SetMouseSensitivity(float s) { sensitivity_ = s > 0.0f && s < 100.0f ? s : 1.0f; }
  float mouseSensitivity() const { return sensitivity_; }

  // Either module may be missing (a device without an interface, say).
  void Handle(const SDL_Event& e, Input* input, ui::Gui* gui, int windowWidth, int windowHeight);

  static std::optional<Key> KeyFor(SDL_Scancode code);
  static std::optional<Key> PadButtonFor(int sdlButton);
  static std::optional<ControllerAxis> PadAxisFor(int sdlAxis);

 private:
  float sensitivity_ = 1.0f;
  std::map<SDL_JoystickID, SDL_GameController*> controllers_;
};

}  // namespace eng
