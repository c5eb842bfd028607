#pragma once
// A timed list of input actions for tests and bots. Frame 0 is the first frame after Input::Play.
// Keys, pointer motion and touches go through the same raw-event path as real devices; named buttons
// and axes are set directly, for bots that think in "Fire1" rather than in keys.
//
//   ScriptedInput s;
//   s.At(0).Press(Key::W).SetAxis("Mouse X", 2.0f);
//   s.At(10).Release(Key::W).Tap(Key::R);
//   input.Play(std::move(s));
//
// As data: [{"frame": 0, "press": "W"}, {"frame": 10, "release": "W"}, {"frame": 10, "tap": "R"},
//           {"frame": 3, "button": "Fire1", "down": true}, {"frame": 4, "axis": "Horizontal", "value": 1},
//           {"frame": 5, "mouse": [4, -2]}, {"frame": 6, "touch": 1, "at": [100, 200], "phase": "Began"}]

#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/input/Key.h"
#include "engine/input/TouchControls.h"

namespace eng {

class Input;

class ScriptedInput {
 public:
  // The steps that follow happen at this frame.
  ScriptedInput& At(int frame);
  ScriptedInput& Press(Key key);
  ScriptedInput& Release(Key key);
  // Down and up within one frame: the frame sees it go down and up, not held.
  ScriptedInput& Tap(Key key);
  ScriptedInput& SetButton(const std::string& button, bool held);
  // Stays until set again; added to what the devices give.
  ScriptedInput& SetAxis(const std::string& axis, float value);
  ScriptedInput& MoveMouse(float dx, float dy);
  ScriptedInput& Touch(int id, glm::vec2 position, TouchPhase phase);

  // Refuses a malformed document with a message naming the bad step.
  static std::optional<ScriptedInput> FromJson(const nlohmann::json& doc, std::string* error);

  int LastFrame() const;
  bool empty() const { return steps_.empty(); }

 private:
  friend class Input;

 public:  // the step record is plain data; only the script writes it
  enum class Kind { Press, Release, Tap, Button, Axis, Mouse, Touch };
  struct Step {
    int frame = 0;
    Kind kind = Kind::Press;
    Key key = Key::None;
    std::string name;
    float value = 0.0f;
    glm::vec2 vec{0.0f};
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
  };
 private:
  ScriptedInput& Add(Step s);
  // Applies the steps of `frame`; true while steps remain.
  bool Apply(int frame, Input& input, size_t& cursor) const;

  std::vector<Step> steps_;  // in frame order; steps of one frame in the order given
  int frame_ = 0;
};

}  // namespace eng
