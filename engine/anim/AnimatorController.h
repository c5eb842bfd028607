#pragma once
// Animation controllers as data: named parameters, states with a clip length, transitions between
// them on conditions or at an exit time, and events at times within a state that call a named method
// on the animated object's components. One controller is shared by every animator that uses it.
//
// As data (data/animators/*.json):
//   {"parameters": [{"name": "shoot", "type": "trigger"}, {"name": "Open", "type": "bool"},
//                   {"name": "shoot_type", "type": "int", "default": 0}],
//    "default": "Idle",
//    "states": [{"name": "Idle", "length": 1, "loop": true},
//               {"name": "Shoot", "length": 0.25, "events": [{"time": 0.05, "function": "OnAction"}]}],
//    "transitions": [{"from": "Any", "to": "Shoot", "conditions": [{"param": "shoot"}]},
//                    {"from": "Shoot", "to": "Idle", "exitTime": 1, "duration": 0.1}]}
//
// Condition modes: "if" / "ifNot" for bools and triggers (the default), "greater", "less", "equals",
// "notEqual" with a "value" for numbers. An event may carry one "int", "float" or "string" argument.
// A transition "from": "Any" leaves whichever state is playing; it does not restart the state it
// leads to unless "canTransitionToSelf" is set, so a held bool does not restart a clip every frame.

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace eng {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  float defaultValue = 0.0f;  // floats and ints; bools and triggers are set when non-zero
};

struct AnimationEvent {
  float time = 0.0f;     // seconds into the state's clip
  std::string function;  // the method called on the object's components
  std::any argument;     // empty, int, float or std::string
};

struct AnimatorState {
  std::string name;
  float length = 1.0f;  // seconds of one pass at speed 1
  bool loop = false;
  float speed = 1.0f;
  std::vector<AnimationEvent> events;  // in time order
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct TransitionCondition {
  int parameter = 0;
  ConditionMode mode = ConditionMode::If;
  float threshold = 0.0f;
};

struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;
  int to = 0;
  std::vector<TransitionCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.0f;   // in passes of the source state (1 = the end of its clip)
  float duration = 0.0f;   // seconds of cross-fade
  float offset = 0.0f;     // where the destination starts, in passes
  bool canTransitionToSelf = false;
};

struct AnimatorController {
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  int defaultState = 0;

  int FindParameter(std::string_view parameter) const;
  int FindState(std::string_view state) const;

  // Reads and checks a controller; on failure returns null and says what is wrong and where.
  static std::shared_ptr<const AnimatorController> FromJson(const nlohmann::json& doc, const std::string& name,
                                                            std::string* error);
  static std::shared_ptr<const AnimatorController> Load(const std::string& file, std::string* error);
};

}  // namespace eng
