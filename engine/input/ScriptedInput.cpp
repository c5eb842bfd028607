/*
 * Builds a list of input steps, from chained calls or from JSON, and replays it into an Input. At
 * sets the frame that the calls after it stamp on their steps, and Add inserts each step so that
 * the list stays sorted. Apply depends on that order: it walks forward from a cursor the caller
 * owns and leaves the script unchanged. FromJson checks each entry, then goes through the same
 * chained calls.
 */
#include "engine/input/ScriptedInput.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/input/Input.h"

namespace eng {

ScriptedInput& ScriptedInput::At(int frame) {
  frame_ = std::max(0, frame);
  return *this;
}

// Stamps the step with the frame last given to At, or 0 before the first At. With steps at frames
// 0, 5 and 9, another step for 5 goes in just before the 9.
ScriptedInput& ScriptedInput::Add(Step s) {
  s.frame = frame_;
  // Keep frame order while the steps of one frame stay in the order they were written.
  auto at = std::upper_bound(steps_.begin(), steps_.end(), s.frame,
                             [](int frame, const Step& other) { return frame < other.frame; });
  steps_.insert(at, std::move(s));
  return *this;
}

namespace {

ScriptedInput::Step MakeStep(ScriptedInput::Kind kind) {
  ScriptedInput::Step s;
  s.kind = kind;
  return s;
}

}  // namespace

ScriptedInput& ScriptedInput::Press(Key key) {
  Step s = MakeStep(Kind::Press);
  s.key = key;
  return Add(std::move(s));
}

ScriptedInput& ScriptedInput::Release(Key key) {
  Step s = MakeStep(Kind::Release);
  s.key = key;
  return Add(std::move(s));
}

ScriptedInput& ScriptedInput::Tap(Key key) {
  Step s = MakeStep(Kind::Tap);
  s.key = key;
  return Add(std::move(s));
}

ScriptedInput& ScriptedInput::SetButton(const std::string& button, bool held) {
  Step s = MakeStep(Kind::Button);
  s.name = button;
  s.value = held ? 1.0f : 0.0f;
  return Add(std::move(s));
}

ScriptedInput& ScriptedInput::SetAxis(const std::string& axis, float value) {
  Step s = MakeStep(Kind::Axis);
  s.name = axis;
  s.value = value;
  return Add(std::move(s));
}

ScriptedInput& ScriptedInput::MoveMouse(float dx, float dy) {
  Step s = MakeStep(Kind::Mouse);
  s.vec = {dx, dy};
  return Add(std::move(s));
}

ScriptedInput& ScriptedInput::Touch(int id, glm::vec2 position, TouchPhase phase) {
  Step s = MakeStep(Kind::Touch);
  s.vec = position;
  s.id = id;
  s.phase = phase;
  return Add(std::move(s));
}

// The last step has the highest frame because the list is sorted; -1 cannot be a real frame, since
// At raises negatives to 0.
int ScriptedInput::LastFrame() const { return steps_.empty() ? -1 : steps_.back().frame; }

// Takes every step due by this frame, not just those on it: a jump from frame 3 to 6 still
// delivers the steps of 4 and 5, in order. The cursor is the only record of progress, so it must
// start at 0 and be passed back as left.
bool ScriptedInput::Apply(int frame, Input& input, size_t& cursor) const {
  while (cursor < steps_.size() && steps_[cursor].frame <= frame) {
    const Step& s = steps_[cursor++];
    switch (s.kind) {
      case Kind::Press: input.KeyDown(s.key); break;
      case Kind::Release: input.KeyUp(s.key); break;
      case Kind::Tap:
        // Down must come first; the other way round the key would stay held after the tap.
        input.KeyDown(s.key);
        input.KeyUp(s.key);
        break;
      case Kind::Button: input.SetVirtualButton(s.name, s.value != 0.0f); break;
      case Kind::Axis: input.SetVirtualAxis(s.name, s.value); break;
      case Kind::Mouse: input.MouseMotion(s.vec.x, s.vec.y); break;
      case Kind::Touch: input.Touch(s.id, s.vec.x, s.vec.y, s.phase); break;
    }
  }
  return cursor < steps_.size();
}

namespace {

bool ReadNumber(const nlohmann::json& j, float& out) {
  if (!j.is_number()) return false;
  out = j.get<float>();
  return std::isfinite(out);
}

// The size test must come before the indexing, since j[1] of a shorter const array is out of
// bounds.
bool ReadPair(const nlohmann::json& j, glm::vec2& out) {
  return j.is_array() && j.size() == 2 && ReadNumber(j[0], out.x) && ReadNumber(j[1], out.y);
}

bool ReadKey(const nlohmann::json& j, Key& out) {
  if (!j.is_string()) return false;
  auto key = ParseKey(j.get<std::string>());
  if (!key) return false;
  out = *key;
  return true;
}

bool ReadPhase(const nlohmann::json& j, TouchPhase& out) {
  // Must keep the order of the TouchPhase enum, because the matching index is cast to it: "Ended"
  // at index 3 becomes TouchPhase::Ended.
  static constexpr const char* kNames[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
  if (!j.is_string()) return false;
  for (int i = 0; i < 5; ++i) {
    if (j.get<std::string>() == kNames[i]) {
      out = static_cast<TouchPhase>(i);
      return true;
    }
  }
  return false;
}

}  // namespace

// Stops at the first bad entry and drops the steps read so far. Entries may come in any frame
// order, and each gives one action: with both "press" and "tap" present only the press is taken,
// as it is tested first.
std::optional<ScriptedInput> ScriptedInput::FromJson(const nlohmann::json& doc, std::string* error) {
  auto fail = [&](size_t index, const std::string& why) -> std::optional<ScriptedInput> {
    if (error) *error = "input script step " + std::to_string(index) + ": " + why;
    return std::nullopt;
  };
  if (!doc.is_array()) {
    if (error) *error = "input script: expected a list of steps";
    return std::nullopt;
  }
  ScriptedInput s;
  for (size_t i = 0; i < doc.size(); ++i) {
    const auto& step = doc[i];
    if (!step.is_object()) return fail(i, "expected an object");
    // The tests run in a needed order: presence guards the lookup, and the type guards the read.
    // Reading 64 bits lets 5000000000 be refused here instead of wrapping when At gets an int.
    if (!step.contains("frame") || !step["frame"].is_number_integer() || step["frame"].get<int64_t>() < 0 ||
        step["frame"].get<int64_t>() > 100'000'000) {
      return fail(i, "\"frame\" must be a whole number from 0");
    }
    s.At(step["frame"].get<int>());
    Key key = Key::None;
    if (step.contains("press")) {
      if (!ReadKey(step["press"], key)) return fail(i, "unknown key in \"press\"");
      s.Press(key);
    } else if (step.contains("release")) {
      if (!ReadKey(step["release"], key)) return fail(i, "unknown key in \"release\"");
      s.Release(key);
    } else if (step.contains("tap")) {
      if (!ReadKey(step["tap"], key)) return fail(i, "unknown key in \"tap\"");
      s.Tap(key);
    } else if (step.contains("button")) {
      if (!step["button"].is_string() || !step.contains("down") || !step["down"].is_boolean()) {
        return fail(i, "\"button\" needs a name and a \"down\" flag");
      }
      s.SetButton(step["button"].get<std::string>(), step["down"].get<bool>());
    } else if (step.contains("axis")) {
      float value = 0.0f;
      if (!step["axis"].is_string() || !step.contains("value") || !ReadNumber(step["value"], value)) {
        return fail(i, "\"axis\" needs a name and a finite \"value\"");
      }
      s.SetAxis(step["axis"].get<std::string>(), value);
    } else if (step.contains("mouse")) {
      glm::vec2 delta;
      if (!ReadPair(step["mouse"], delta)) return fail(i, "\"mouse\" must be [dx, dy]");
      s.MoveMouse(delta.x, delta.y);
    } else if (step.contains("touch")) {
      glm::vec2 at;
      TouchPhase phase;
      if (!step["touch"].is_number_integer()) return fail(i, "\"touch\" must be a touch id");
      if (!step.contains("at") || !ReadPair(step["at"], at)) return fail(i, "a touch needs \"at\": [x, y]");
      if (!step.contains("phase") || !ReadPhase(step["phase"], phase)) return fail(i, "unknown touch phase");
      s.Touch(step["touch"].get<int>(), at, phase);
    } else {
      return fail(i, "no action (press, release, tap, button, axis, mouse or touch)");
    }
  }
  // An empty list is valid and gives a script without steps.
  return s;
}

}  // namespace eng
