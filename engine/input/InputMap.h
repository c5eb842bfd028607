#pragma once
// Which devices feed each named axis and button. The whole default layout is one table
// (DefaultInputMap), so a rebinding screen or a test reads and changes it in one place.

#include <string>
#include <vector>

#include "engine/input/Key.h"

namespace eng {

enum class ControllerAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };
inline constexpr int kControllerAxisCount = 6;

// What else moves an axis besides its keys.
enum class PointerSource { None, MouseX, MouseY, Wheel };

struct AxisBinding {
  std::string name;
  std::vector<Key> negative, positive;  // held keys push the axis to -1 / +1
  PointerSource pointer = PointerSource::None;
  float pointerScale = 0.1f;            // axis units per pixel of pointer travel
  bool hasController = false;
  ControllerAxis controller = ControllerAxis::LeftX;
  float controllerScale = 1.0f;         // negative flips a stick axis
  bool clampToUnit = true;              // move axes stay in [-1, 1]; pointer axes do not
};

struct ButtonBinding {
  std::string name;
  std::vector<Key> keys;  // keyboard, mouse or controller buttons
};

struct InputMap {
  std::vector<AxisBinding> axes;
  std::vector<ButtonBinding> buttons;
  // Sticks closer to rest than this read as zero, so a worn stick does not walk on its own.
  float controllerDeadZone = 0.19f;
};

// WASD and arrows, the mouse, Space, Return, the controller; plus the names the touch controls feed.
InputMap DefaultInputMap();

}  // namespace eng
