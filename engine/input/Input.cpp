/*
 * Gathers device events between frames and turns them, once a frame, into named axes and buttons.
 * The event methods record raw state such as held keys, motion, text and touches. BeginFrame runs
 * any script, finds which keys changed, works out buttons and then axes, and only then publishes
 * and clears what was gathered. Call it once a frame before the button and axis queries, which
 * read its stored results. Keys, touch controls and virtual inputs are merged for each binding.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/Runtime.h"

namespace eng {

// The touch controls are laid out for the initial screen size. SetScreenSize does not lay them out
// again; SetTouchControls replaces them.
Input::Input(Runtime& rt, InputMap map) : runtime_(rt), map_(std::move(map)) {
  touchControls_ = TouchControls::Default(static_cast<float>(screenWidth_), static_cast<float>(screenHeight_));
  RebuildIndex();
}

void Input::SetMap(InputMap map) {
  map_ = std::move(map);
  RebuildIndex();
}

void Input::RebuildIndex() {
  axisIndex_.clear();
  buttonIndex_.clear();
  // emplace keeps the first entry, so if two axes share a name, queries reach the earlier one.
  for (size_t i = 0; i < map_.axes.size(); ++i) axisIndex_.emplace(map_.axes[i].name, i);
  for (size_t i = 0; i < map_.buttons.size(); ++i) buttonIndex_.emplace(map_.buttons[i].name, i);
  axes_.assign(map_.axes.size(), 0.0f);
  // Previous states are lost here, so a button held while the map is swapped reports down again at
  // the next BeginFrame.
  buttons_.assign(map_.buttons.size(), ButtonState{});
}

bool Input::Finite(float v, const char* what) {
  if (std::isfinite(v)) return true;
  runtime_.log().Warning(std::string("input: refused a non-finite ") + what);
  return false;
}

// Queries may run every frame, so each kind and name is logged once: insert reports true only the
// first time. The set is kept when the map changes.
void Input::Warn(std::string_view kind, std::string_view name) const {
  std::string key = std::string(kind) + ":" + std::string(name);
  if (warned_.insert(key).second) {
    runtime_.log().Error("input: no " + std::string(kind) + " named \"" + std::string(name) + "\"");
  }
}

// Raw events.

void Input::KeyDown(Key key) {
  // A key whose Index differs from its own value is dropped, so that it cannot set another key's
  // bit.
  if (key == Key::None || Index(key) != static_cast<size_t>(key)) return;
  rawHeld_.set(Index(key));
  rawPressed_.set(Index(key));
}

void Input::KeyUp(Key key) {
  if (key == Key::None) return;
  // rawPressed_ is left set, so a tap shorter than a frame still reaches BeginFrame.
  rawHeld_.reset(Index(key));
}

void Input::MouseMotion(float dx, float dy) {
  if (!Finite(dx, "mouse motion") || !Finite(dy, "mouse motion")) return;
  // Motion adds up until the next frame: 3 and then 4 give 7. A pointer position replaces the last
  // one instead.
  motion_ += glm::vec2(dx, dy);
}

void Input::MouseMoved(float x, float y) {
  if (!Finite(x, "pointer position") || !Finite(y, "pointer position")) return;
  pointer_ = {x, y};
}

void Input::MouseButton(int button, bool down) {
  auto key = MouseButtonKey(button);
  if (!key) return;  // mice with more buttons than we bind
  down ? KeyDown(*key) : KeyUp(*key);
}

void Input::MouseWheel(float dy) {
  if (Finite(dy, "wheel motion")) wheel_ += dy;
}

void Input::Touch(int id, float x, float y, TouchPhase phase) {
  if (!Finite(x, "touch position") || !Finite(y, "touch position")) return;
  const glm::vec2 at(x, y);
  // The touch controls get the event before the lookup, so they also see touches this list
  // ignores. Whether they took it is stored only when the touch is added.
  const bool taken = touchControls_.HandleTouch(id, at, phase);
  auto it = std::find_if(touches_.begin(), touches_.end(), [&](const TouchPoint& t) { return t.id == id; });
  if (it == touches_.end()) {
    if (phase != TouchPhase::Began) return;  // a touch we never saw begin (it began before focus)
    touches_.push_back({id, at, phase, taken});
    return;
  }
  it->position = at;
  // An end reported in the same frame as the begin must still show as a touch that ended.
  it->phase = phase;
}

void Input::ControllerAxisMoved(ControllerAxis axis, float value) {
  const int i = static_cast<int>(axis);
  if (i < 0 || i >= kControllerAxisCount || !Finite(value, "controller axis")) return;
  // The value stays until the next event, so a stick held still needs no repeated reports.
  controllerAxes_[i] = std::clamp(value, -1.0f, 1.0f);
}

void Input::ControllerButton(Key button, bool down) { down ? KeyDown(button) : KeyUp(button); }

void Input::TextTyped(std::string_view utf8) { text_.append(utf8); }

void Input::SetScreenSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    runtime_.log().Warning("input: refused a screen size of " + std::to_string(width) + " x " +
                           std::to_string(height));
    return;
  }
  screenWidth_ = width;
  screenHeight_ = height;
}

// Clears raw state only, so a held key reads as released at the next BeginFrame, not at once.
// Touches are marked, not erased, so that frame can still show them as cancelled.
void Input::ReleaseAll() {
  rawHeld_.reset();
  for (float& a : controllerAxes_) a = 0.0f;
  for (auto& [name, b] : virtualButtons_) b.held = false;
  touchControls_.ReleaseAll();
  for (auto& t : touches_) t.phase = TouchPhase::Canceled;
}

// Queries.

float Input::GetAxis(std::string_view axis) const {
  auto it = axisIndex_.find(std::string(axis));
  if (it == axisIndex_.end()) {
    Warn("axis", axis);
    return 0.0f;
  }
  return axes_[it->second];
}

bool Input::GetButton(std::string_view button) const {
  auto it = buttonIndex_.find(std::string(button));
  if (it == buttonIndex_.end()) {
    Warn("button", button);
    return false;
  }
  return buttons_[it->second].held;
}

bool Input::GetButtonDown(std::string_view button) const {
  auto it = buttonIndex_.find(std::string(button));
  if (it == buttonIndex_.end()) {
    Warn("button", button);
    return false;
  }
  return buttons_[it->second].down;
}

bool Input::GetButtonUp(std::string_view button) const {
  auto it = buttonIndex_.find(std::string(button));
  if (it == buttonIndex_.end()) {
    Warn("button", button);
    return false;
  }
  return buttons_[it->second].up;
}

bool Input::HasAxis(std::string_view axis) const { return axisIndex_.count(std::string(axis)) > 0; }
bool Input::HasButton(std::string_view button) const { return buttonIndex_.count(std::string(button)) > 0; }

// Flips y about the screen height: on a screen 600 high, a stored y of 100 is returned as 500.
glm::vec2 Input::MousePosition() const { return {pointer_.x, static_cast<float>(screenHeight_) - pointer_.y}; }

// Pointer lock, touch controls, scripts.

void Input::SetPointerLocked(bool locked) {
  pointerLocked_ = locked;
  cursorVisible_ = !locked;
}

void Input::SetTouchControls(TouchControls controls) { touchControls_ = std::move(controls); }

// Starts from the script's first frame and replaces one already running. An empty script just ends
// the current one.
void Input::Play(ScriptedInput script) {
  script_ = std::move(script);
  scriptCursor_ = 0;
  scriptFrame_ = 0;
  scriptRunning_ = !script_.empty();
}

void Input::SetVirtualButton(const std::string& button, bool held) {
  if (!HasButton(button)) Warn("button", button);
  // An unknown name is logged but still stored, so it takes effect if a later map has that button.
  VirtualButton& b = virtualButtons_[button];
  // Remembers the press separately, so a press and release between two frames still counts as a
  // press.
  if (held && !b.held) b.pressedSinceFrame = true;
  b.held = held;
}

void Input::SetVirtualAxis(const std::string& axis, float value) {
  if (!Finite(value, "axis value")) return;
  if (!HasAxis(axis)) Warn("axis", axis);
  // The value is added to the axis every frame until another call replaces it.
  virtualAxes_[axis] = value;
}

// The frame.

void Input::BeginFrame() {
  // The script goes first so that the input it feeds in counts in this same frame.
  if (scriptRunning_) scriptRunning_ = script_.Apply(scriptFrame_++, *this, scriptCursor_);

  // A key that went down and up between two frames shows as both, without being held.
  const KeyBits before = held_;
  held_ = rawHeld_;
  // For a tap between frames, before and held are 0 and rawPressed_ is 1, so down and up both come
  // out as 1. A key released and pressed again between frames has before and held both 1, so
  // neither edge shows.
  down_ = ~before & (held_ | rawPressed_);
  up_ = (before | down_) & ~held_;
  rawPressed_.reset();

  UpdateButtons();
  UpdateAxes();

  // Motion and wheel are cleared only after UpdateAxes has read them; done earlier, pointer axes
  // would stay at zero.
  frameMotion_ = motion_;
  motion_ = glm::vec2(0.0f);
  wheel_ = 0.0f;
  frameText_ = std::move(text_);
  // A moved-from string may hold anything, so it is emptied explicitly.
  text_.clear();
  touchControls_.ClearFrameMarks();
  for (auto& [name, b] : virtualButtons_) b.pressedSinceFrame = false;

  // Copied before the erase, so a touch that ended is visible for exactly one frame.
  frameTouches_ = touches_;
  std::erase_if(touches_, [](const TouchPoint& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  // Touches that remain count as still until a new event says otherwise.
  for (auto& t : touches_) t.phase = TouchPhase::Stationary;
}

// Edges come from the button's own last state, not from its keys. With two keys on one button,
// pressing the second while the first is held gives no new down, and letting go of one gives no
// up.
void Input::UpdateButtons() {
  for (size_t i = 0; i < map_.buttons.size(); ++i) {
    const ButtonBinding& binding = map_.buttons[i];
    bool held = touchControls_.ButtonHeld(binding.name);
    bool pressed = touchControls_.ButtonPressedSinceFrame(binding.name);
    for (Key k : binding.keys) {
      held = held || held_[Index(k)];
      pressed = pressed || down_[Index(k)];
    }
    if (auto it = virtualButtons_.find(binding.name); it != virtualButtons_.end()) {
      held = held || it->second.held;
      pressed = pressed || it->second.pressedSinceFrame;
    }
    ButtonState& s = buttons_[i];
    const bool before = s.held;
    s.held = held;
    // A tap has pressed true and held false, so down and up are both set in one frame and held
    // stays false.
    s.down = !before && (held || pressed);
    s.up = (before || s.down) && !held;
  }
}

void Input::UpdateAxes() {
  for (size_t i = 0; i < map_.axes.size(); ++i) {
    const AxisBinding& a = map_.axes[i];
    float value = 0.0f;
    // Each direction counts once however many of its keys are held, and opposite directions cancel
    // to 0.
    for (Key k : a.positive) {
      if (held_[Index(k)]) {
        value += 1.0f;
        break;
      }
    }
    for (Key k : a.negative) {
      if (held_[Index(k)]) {
        value -= 1.0f;
        break;
      }
    }
    if (a.hasController) {
      const float raw = controllerAxes_[static_cast<int>(a.controller)];
      // Past the dead zone the raw value is used without rescaling: with a zone of 0.2, a reading
      // of 0.25 adds 0.25 times the scale.
      if (std::fabs(raw) > map_.controllerDeadZone) value += raw * a.controllerScale;
    }
    switch (a.pointer) {
      case PointerSource::MouseX: value += motion_.x * a.pointerScale; break;
      case PointerSource::MouseY: value += motion_.y * a.pointerScale; break;
      case PointerSource::Wheel: value += wheel_ * a.pointerScale; break;
      case PointerSource::None: break;
    }
    value += touchControls_.Axis(a.name);
    if (auto it = virtualAxes_.find(a.name); it != virtualAxes_.end()) value += it->second;
    // Clamping comes after all sources are summed, so a key at 1 plus a stick at 0.5 gives 1. Axes
    // without the clamp keep the full sum, such as a large mouse movement.
    axes_[i] = a.clampToUnit ? std::clamp(value, -1.0f, 1.0f) : value;
  }
}

}  // namespace eng
