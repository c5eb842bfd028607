#include "engine/input/InputMap.h"

namespace eng {

namespace {

AxisBinding KeyAxis(const char* name, std::vector<Key> negative, std::vector<Key> positive, ControllerAxis stick,
                    float stickScale) {
  AxisBinding a;
  a.name = name;
  a.negative = std::move(negative);
  a.positive = std::move(positive);
  a.hasController = true;
  a.controller = stick;
  a.controllerScale = stickScale;
  return a;
}

AxisBinding PointerAxis(const char* name, PointerSource source, float scale) {
  AxisBinding a;
  a.name = name;
  a.pointer = source;
  a.pointerScale = scale;
  a.clampToUnit = false;
  return a;
}

AxisBinding WithStick(AxisBinding a, ControllerAxis stick, float stickScale) {
  a.hasController = true;
  a.controller = stick;
  a.controllerScale = stickScale;
  return a;
}

// Axes fed only by the on-screen controls or by scripts.
AxisBinding VirtualAxis(const char* name) {
  AxisBinding a;
  a.name = name;
  return a;
}

}  // namespace

InputMap DefaultInputMap() {
  InputMap map;
  // Controller sticks report +y downwards, so the vertical ones are flipped to make "up" positive.
  map.axes = {
      KeyAxis("Horizontal", {Key::A, Key::LeftArrow}, {Key::D, Key::RightArrow}, ControllerAxis::LeftX, 1.0f),
      KeyAxis("Vertical", {Key::S, Key::DownArrow}, {Key::W, Key::UpArrow}, ControllerAxis::LeftY, -1.0f),
      // Window pointer travel is y-down; looking up is a positive "Mouse Y".
      WithStick(PointerAxis("Mouse X", PointerSource::MouseX, 0.1f), ControllerAxis::RightX, 1.0f),
      WithStick(PointerAxis("Mouse Y", PointerSource::MouseY, -0.1f), ControllerAxis::RightY, -1.0f),
      PointerAxis("Mouse ScrollWheel", PointerSource::Wheel, 0.1f),
      VirtualAxis("Touch X"),
      VirtualAxis("Touch Y"),
  };
  map.buttons = {
      {"Fire1", {Key::Mouse0, Key::LeftControl, Key::PadRightShoulder}},
      {"Fire2", {Key::Mouse1, Key::LeftAlt, Key::PadLeftShoulder}},
      {"Fire3", {Key::Mouse2, Key::PadX}},
      {"Jump", {Key::Space, Key::PadA}},
      {"Submit", {Key::Return, Key::KeypadEnter, Key::PadStart}},
      {"Cancel", {Key::Escape, Key::PadB}},
      {"Touch Fire1", {}},
      // The player's actions; a settings file may bind them to other keys.
      {"Crouch", {Key::C, Key::PadRightStick}},
      {"Interact", {Key::F, Key::PadX}},
      {"Talk", {Key::O}},
      {"Sprint", {Key::LeftShift, Key::PadLeftStick}},
      {"SwitchView", {Key::V, Key::PadBack}},
      {"SwitchSide", {Key::B}},
      {"Reload", {Key::R, Key::PadY}},
  };
  return map;
}

}  // namespace eng
