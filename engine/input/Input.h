#pragma once
// Input: the device's keyboard, mouse, controller and touch screen, read by name.
//
// The window front end (or a test) reports raw device events as they arrive; at the start of each
// frame (BeginFrame) they become this frame's state, so every component of a frame sees the same
// answers. For each key and named button a frame knows: held, went down, went up. A press and release
// between two frames still shows as down and up in the next frame, so quick taps are never lost.
//
//   auto* input = runtime().GetModule<eng::Input>();
//   if (input->GetKeyDown(eng::Key::R)) Reload();
//   Move({input->GetAxis("Horizontal"), 0, input->GetAxis("Vertical")});
//
// Named axes and buttons come from an InputMap (DefaultInputMap()); an unknown name reads as 0/false
// and is logged once. The pointer lock hides the cursor and keeps it in the window; the front end
// applies it to the real window. Raw values that are not finite are refused with a log line.

#include <bitset>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/InputMap.h"
#include "engine/input/Key.h"
#include "engine/input/ScriptedInput.h"
#include "engine/input/TouchControls.h"
#include "engine/runtime/Module.h"

namespace eng {

class Runtime;

struct TouchPoint {
  int id = 0;
  glm::vec2 position{0.0f};  // window pixels from the top-left corner
  TouchPhase phase = TouchPhase::Began;
  bool onControl = false;    // taken by an on-screen control
};

class Input final : public Module {
 public:
  explicit Input(Runtime& rt, InputMap map = DefaultInputMap());

  // Raw device events. Window pixels, y down, as windows report them.
  void KeyDown(Key key);
  void KeyUp(Key key);
  void MouseMotion(float dx, float dy);
  void MouseMoved(float x, float y);            // absolute pointer position
  void MouseButton(int button, bool down);      // 0 left, 1 right, 2 middle
  void MouseWheel(float dy);                    // notches, up positive
  void Touch(int id, float x, float y, TouchPhase phase);
  void ControllerAxisMoved(ControllerAxis axis, float value);  // sticks in [-1, 1], y down
  void ControllerButton(Key button, bool down);
  void TextTyped(std::string_view utf8);
  void SetScreenSize(int width, int height);
  // The window lost focus: everything held is let go (the next frame sees the keys go up).
  void ReleaseAll();

  // This frame's state.
  bool GetKey(Key key) const { return held_[Index(key)]; }
  bool GetKeyDown(Key key) const { return down_[Index(key)]; }
  bool GetKeyUp(Key key) const { return up_[Index(key)]; }
  bool AnyKey() const { return held_.any(); }
  bool AnyKeyDown() const { return down_.any(); }
  float GetAxis(std::string_view axis) const;
  bool GetButton(std::string_view button) const;
  bool GetButtonDown(std::string_view button) const;
  bool GetButtonUp(std::string_view button) const;
  bool HasAxis(std::string_view axis) const;
  bool HasButton(std::string_view button) const;
  // Pointer position in pixels from the bottom-left corner (screen space of the interfaces).
  glm::vec2 MousePosition() const;
  glm::vec2 PointerInWindow() const { return pointer_; }
  glm::vec2 MouseDelta() const { return frameMotion_; }
  const std::string& InputString() const { return frameText_; }
  const std::vector<TouchPoint>& Touches() const { return frameTouches_; }
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }

  // Pointer lock: locking hides the cursor, unlocking shows it again.
  void SetPointerLocked(bool locked);
  bool PointerLocked() const { return pointerLocked_; }
  void SetCursorVisible(bool visible) { cursorVisible_ = visible; }
  bool CursorVisible() const { return cursorVisible_; }

  // On-screen controls (touch screens).
  TouchControls& touchControls() { return touchControls_; }
  const TouchControls& touchControls() const { return touchControls_; }
  void SetTouchControls(TouchControls controls);

  // Bots and tests: a timed script, or named buttons and axes set directly.
  void Play(ScriptedInput script);
  bool ScriptRunning() const { return scriptRunning_; }
  void SetVirtualButton(const std::string& button, bool held);
  void SetVirtualAxis(const std::string& axis, float value);

  const InputMap& map() const { return map_; }
  void SetMap(InputMap map);

  void BeginFrame() override;

 private:
  struct ButtonState {
    bool held = false, down = false, up = false;
  };
  struct VirtualButton {
    bool held = false;
    bool pressedSinceFrame = false;
  };
  using KeyBits = std::bitset<kKeyCount>;

  static size_t Index(Key key) { return static_cast<size_t>(key) < kKeyCount ? static_cast<size_t>(key) : 0; }
  bool Finite(float v, const char* what);
  void Warn(std::string_view kind, std::string_view name) const;
  void RebuildIndex();
  void UpdateButtons();
  void UpdateAxes();

  Runtime& runtime_;
  InputMap map_;
  std::unordered_map<std::string, size_t> axisIndex_, buttonIndex_;

  // Between frames: what the devices reported.
  KeyBits rawHeld_, rawPressed_;
  glm::vec2 motion_{0.0f};
  float wheel_ = 0.0f;
  std::string text_;
  float controllerAxes_[kControllerAxisCount] = {};
  std::unordered_map<std::string, VirtualButton> virtualButtons_;
  std::unordered_map<std::string, float> virtualAxes_;
  std::vector<TouchPoint> touches_;

  // This frame.
  KeyBits held_, down_, up_;
  std::vector<ButtonState> buttons_;
  std::vector<float> axes_;
  glm::vec2 frameMotion_{0.0f};
  std::string frameText_;
  std::vector<TouchPoint> frameTouches_;

  glm::vec2 pointer_{0.0f};
  int screenWidth_ = 1280, screenHeight_ = 720;
  bool pointerLocked_ = false;
  bool cursorVisible_ = true;
  TouchControls touchControls_;

  ScriptedInput script_;
  size_t scriptCursor_ = 0;
  int scriptFrame_ = 0;
  bool scriptRunning_ = false;

  mutable std::unordered_set<std::string> warned_;
};

}  // namespace eng
