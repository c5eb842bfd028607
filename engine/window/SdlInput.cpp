/*
 * Translates one SDL event at a time into calls on the input module and the interface. Handle does
 * the dispatch, using the static lookup functions to turn SDL codes into the engine's own keys and
 * axes; codes without a counterpart are dropped. The state kept between events is the mouse
 * sensitivity and the open controllers, which are opened and closed as SDL announces them.
 */
#include "engine/window/SdlInput.h"

#include <algorithm>

#include "engine/ui/MouseRouting.h"

namespace eng {

// Closes the pads still plugged in, so the object has to go before SDL is shut down.
SdlInput::~SdlInput() {
  for (auto& [id, pad] : controllers_) SDL_GameControllerClose(pad);
}

// Scancodes name positions on the keyboard and not the letters printed there, so bindings stay in
// place on other layouts; typed characters arrive through SDL_TEXTINPUT instead. The range cases
// add an offset, which needs Key to keep A to Z, Alpha1 to Alpha9 and F1 to F12 consecutive.
// SDL_SCANCODE_D is 3 past A and so gives Key::A + 3.
std::optional<Key> SdlInput::KeyFor(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) {
    return static_cast<Key>(static_cast<int>(Key::A) + (code - SDL_SCANCODE_A));
  }
  // SDL numbers 0 after 9, so it falls outside this range and has its own case below.
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) {
    return static_cast<Key>(static_cast<int>(Key::Alpha1) + (code - SDL_SCANCODE_1));
  }
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) {
    return static_cast<Key>(static_cast<int>(Key::F1) + (code - SDL_SCANCODE_F1));
  }
  switch (code) {
    case SDL_SCANCODE_0: return Key::Alpha0;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN: return Key::Return;
    case SDL_SCANCODE_KP_ENTER: return Key::KeypadEnter;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_DELETE: return Key::Delete;
    case SDL_SCANCODE_INSERT: return Key::Insert;
    case SDL_SCANCODE_HOME: return Key::Home;
    case SDL_SCANCODE_END: return Key::End;
    case SDL_SCANCODE_PAGEUP: return Key::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
    case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT: return Key::RightShift;
    case SDL_SCANCODE_LCTRL: return Key::LeftControl;
    case SDL_SCANCODE_RCTRL: return Key::RightControl;
    case SDL_SCANCODE_LALT: return Key::LeftAlt;
    case SDL_SCANCODE_RALT: return Key::RightAlt;
    case SDL_SCANCODE_UP: return Key::UpArrow;
    case SDL_SCANCODE_DOWN: return Key::DownArrow;
    case SDL_SCANCODE_LEFT: return Key::LeftArrow;
    case SDL_SCANCODE_RIGHT: return Key::RightArrow;
    case SDL_SCANCODE_MINUS: return Key::Minus;
    case SDL_SCANCODE_EQUALS: return Key::Equals;
    case SDL_SCANCODE_COMMA: return Key::Comma;
    case SDL_SCANCODE_PERIOD: return Key::Period;
    case SDL_SCANCODE_SLASH: return Key::Slash;
    case SDL_SCANCODE_GRAVE: return Key::BackQuote;
    default: return std::nullopt;
  }
}

// Pad buttons share the Key type with the keyboard. Buttons not listed, such as the guide button,
// give nullopt and Handle ignores them.
std::optional<Key> SdlInput::PadButtonFor(int b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return Key::PadA;
    case SDL_CONTROLLER_BUTTON_B: return Key::PadB;
    case SDL_CONTROLLER_BUTTON_X: return Key::PadX;
    case SDL_CONTROLLER_BUTTON_Y: return Key::PadY;
    case SDL_CONTROLLER_BUTTON_BACK: return Key::PadBack;
    case SDL_CONTROLLER_BUTTON_START: return Key::PadStart;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return Key::PadLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return Key::PadRightShoulder;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return Key::PadLeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return Key::PadRightStick;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::PadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::PadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::PadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::PadRight;
    default: return std::nullopt;
  }
}

std::optional<ControllerAxis> SdlInput::PadAxisFor(int a) {
  switch (a) {
    case SDL_CONTROLLER_AXIS_LEFTX: return ControllerAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY: return ControllerAxis::LeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX: return ControllerAxis::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY: return ControllerAxis::RightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return ControllerAxis::LeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return ControllerAxis::RightTrigger;
    default: return std::nullopt;
  }
}

// Either pointer may be null, so each use is guarded or left to the routing functions. The window
// size matters only for fingers.
void SdlInput::Handle(const SDL_Event& e, Input* input, ui::Gui* gui, int windowWidth, int windowHeight) {
  // SDL numbers mouse buttons 1 left, 2 middle, 3 right; ours 0 left, 1 right, 2 middle.
  auto button = [](Uint8 b) { return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : b - 1; };
  switch (e.type) {
    case SDL_KEYDOWN:
      if (auto key = KeyFor(e.key.keysym.scancode)) {
        // Input gets the first press only, so a held key does not look like a series of new ones.
        if (input && !e.key.repeat) input->KeyDown(*key);
        if (gui) gui->KeyDown(std::string(KeyName(*key)));  // repeats too: held Backspace keeps erasing
      }
      break;
    case SDL_KEYUP:
      if (auto key = KeyFor(e.key.keysym.scancode); key && input) input->KeyUp(*key);
      break;
    case SDL_TEXTINPUT:
      if (input) input->TextTyped(e.text.text);
      if (gui) gui->TypeText(e.text.text);
      break;
    case SDL_MOUSEMOTION:
      // Sensitivity scales the relative motion but not the position, so the pointer still matches
      // the cursor. The last argument marks motion that SDL made up from a touch.
      ui::RouteMouseMotion(input, gui, {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)},
                           {static_cast<float>(e.motion.xrel) * sensitivity_, static_cast<float>(e.motion.yrel) * sensitivity_},
                           e.motion.which == SDL_TOUCH_MOUSEID);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Side buttons pass through as SDL's number less one, so the first of them, 4, becomes 3.
      ui::RouteMouseButton(input, gui, {static_cast<float>(e.button.x), static_cast<float>(e.button.y)},
                           button(e.button.button), e.type == SDL_MOUSEBUTTONDOWN, e.button.which == SDL_TOUCH_MOUSEID);
      break;
    case SDL_MOUSEWHEEL:
      if (input && e.wheel.which != SDL_TOUCH_MOUSEID) {
        // A flipped wheel reports its sign reversed, so a y of -1 is handed on as 1.
        input->MouseWheel(static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      if (input) {
        TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                           : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                    : TouchPhase::Moved;
        // Fingers come in fractions of the window.
        input->Touch(static_cast<int>(e.tfinger.fingerId), e.tfinger.x * static_cast<float>(windowWidth),
                     e.tfinger.y * static_cast<float>(windowHeight), phase);
      }
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // Here which is a device index, but in the removal event it is an instance id. The map is
      // therefore keyed by the instance id, or removal would not find the pad. A pad that will not
      // open is left out.
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
        controllers_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = controllers_.find(e.cdevice.which); it != controllers_.end()) {
        SDL_GameControllerClose(it->second);
        controllers_.erase(it);
        // An unplugged pad cannot send the release of a button still held, so held state is
        // dropped here.
        if (input) input->ReleaseAll();
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (auto axis = PadAxisFor(e.caxis.axis); axis && input) {
        // SDL axes run from -32768 to 32767. Dividing the lowest value by 32767 gives slightly
        // less than -1, which the clamp corrects. No dead zone is applied at this point.
        input->ControllerAxisMoved(*axis, std::clamp(static_cast<float>(e.caxis.value) / 32767.0f, -1.0f, 1.0f));
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (auto key = PadButtonFor(e.cbutton.button); key && input) {
        input->ControllerButton(*key, e.type == SDL_CONTROLLERBUTTONDOWN);
      }
      break;
    case SDL_WINDOWEVENT:
      // A key let go while another window has the focus may not be reported here and would
      // otherwise seem stuck.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && input) input->ReleaseAll();
      break;
    default:
      break;
  }
}

}  // namespace eng
