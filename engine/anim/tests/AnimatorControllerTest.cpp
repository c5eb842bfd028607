// Reading animator controllers from data: what is accepted, and the message for what is not.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimatorController.h"

using namespace eng;
using nlohmann::json;

namespace {

// Reads one document that uses most of the format and checks the values that need converting:
// names to indices, flags to numbers, and event arguments to typed values.
TEST(AnimatorController, ReadsParametersStatesTransitionsAndEvents) {
  std::string error;
  auto c = AnimatorController::FromJson(json::parse(R"({
    "parameters": [{"name": "shoot", "type": "trigger"}, {"name": "Open", "type": "bool", "default": true},
                   {"name": "shoot_type", "type": "int", "default": 2}, {"name": "Velocity", "type": "float"}],
    "default": "Walk",
    "states": [{"name": "Idle"},
               {"name": "Walk", "length": 0.5, "loop": true, "speed": 2,
                "events": [{"time": 0.4, "function": "Step", "int": 2}, {"time": 0.1, "function": "Step", "string": "left"}]}],
    "transitions": [{"from": "Any", "to": "Idle", "conditions": [{"param": "shoot"},
                     {"param": "Velocity", "mode": "less", "value": 0.4}], "duration": 0.1},
                    {"from": "Idle", "to": "Walk", "exitTime": 0.5, "offset": 0.25}]})"),
                                        "Body", &error);
  // Stops the test here on a refusal, since the lines below dereference the controller; the
  // reader's own message is printed.
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->name, "Body");
  ASSERT_EQ(c->parameters.size(), 4u);
  // A bool default of true is stored as 1, the same non-zero form that playback tests.
  EXPECT_EQ(c->parameters[1].defaultValue, 1.0f);
  EXPECT_EQ(c->parameters[2].defaultValue, 2.0f);
  // Walk is declared second, so index 1 shows that the start state was looked up by name and not
  // simply taken as the first.
  EXPECT_EQ(c->defaultState, 1);
  EXPECT_EQ(c->states[0].length, 1.0f) << "a state without a length plays for one second";
  const AnimatorState& walk = c->states[1];
  ASSERT_EQ(walk.events.size(), 2u);
  // The data lists 0.4 before 0.1, so this passes only if the reader sorts. Playback walks the
  // list as it stands and relies on that order within a pass.
  EXPECT_EQ(walk.events[0].time, 0.1f) << "events are kept in time order";
  // any_cast throws when the stored type differs, so this also checks that the text is held as a
  // std::string and not as a character pointer.
  EXPECT_EQ(std::any_cast<std::string>(walk.events[0].argument), "left");
  EXPECT_EQ(std::any_cast<int>(walk.events[1].argument), 2);
  ASSERT_EQ(c->transitions.size(), 2u);
  EXPECT_EQ(c->transitions[0].from, AnimatorTransition::kAnyState);
  EXPECT_EQ(c->transitions[0].conditions[1].mode, ConditionMode::Less);
  // The data has no separate flag: giving an "exitTime" is what turns the exit test on.
  EXPECT_TRUE(c->transitions[1].hasExitTime);
  EXPECT_EQ(c->transitions[1].offset, 0.25f);
}

// Each case pairs a well-formed JSON text with a fragment of the expected message. Several of
// these rules protect playback: it divides by a state's length, so zero is refused; it expects
// time to run forwards, so a negative speed is refused; and a transition with neither condition
// nor exit time would hold in every step. Indices in the messages count from zero, and nested ones
// chain, as in "states 0: event 0".
TEST(AnimatorController, RefusesBrokenControllersAndSaysWhere) {
  const std::pair<const char*, const char*> cases[] = {
      {R"([])", "expected an object"},
      {R"({})", "missing \"states\""},
      {R"({"states": []})", "at least one state"},
      {R"({"states": [{"length": 1}]})", "states 0: \"name\""},
      {R"({"states": [{"name": "A"}, {"name": "A"}]})", "states 1: state \"A\" is declared twice"},
      {R"({"states": [{"name": "A", "length": 0}]})", "length must be above zero"},
      {R"({"states": [{"name": "A", "length": "long"}]})", "\"length\" must be a number"},
      {R"({"states": [{"name": "A", "speed": -1}]})", "speed must not be negative"},
      {R"({"states": [{"name": "A", "length": 1, "events": [{"time": 2, "function": "F"}]}]})",
       "states 0: event 0: event time is outside"},
      {R"({"states": [{"name": "A", "events": [{"time": 0.5}]}]})", "\"function\""},
      {R"({"states": [{"name": "A", "events": [{"time": 0.5, "function": "F", "int": 1, "string": "x"}]}]})",
       "at most one argument"},
      {R"({"parameters": [{"name": "p", "type": "vector"}], "states": [{"name": "A"}]})",
       "parameters 0: unknown parameter type"},
      {R"({"parameters": [{"name": "p", "type": "int"}, {"name": "p", "type": "bool"}], "states": [{"name": "A"}]})",
       "declared twice"},
      {R"({"states": [{"name": "A"}], "default": "B"})", "no state named \"B\" to start in"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "C", "exitTime": 1}]})",
       "transitions 0: no state named \"C\""},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "Any", "to": "A"}]})", "a condition or an exit time"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": [{"param": "x"}]}]})",
       "no parameter named \"x\""},
      {R"({"parameters": [{"name": "n", "type": "int"}], "states": [{"name": "A"}],
           "transitions": [{"from": "A", "to": "A", "conditions": [{"param": "n"}]}]})", "needs a \"mode\""},
      {R"({"parameters": [{"name": "b", "type": "bool"}], "states": [{"name": "A"}],
           "transitions": [{"from": "A", "to": "A", "conditions": [{"param": "b", "mode": "greater", "value": 1}]}]})",
       "does not fit"},
      {R"({"parameters": [{"name": "f", "type": "float"}], "states": [{"name": "A"}],
           "transitions": [{"from": "A", "to": "A", "conditions": [{"param": "f", "mode": "equals", "value": 1}]}]})",
       "\"greater\" or \"less\" only"},
      {R"({"parameters": [{"name": "n", "type": "int"}], "states": [{"name": "A"}],
           "transitions": [{"from": "A", "to": "A", "conditions": [{"param": "n", "mode": "equals"}]}]})",
       "missing \"value\""},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "exitTime": -1}]})",
       "must not be negative"},
      {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "exitTime": 1, "duration": -0.5}]})",
       "must not be negative"},
  };
  // The checks do not stop at a failure, so one run reports every case that went wrong, each with
  // its text.
  for (const auto& [text, message] : cases) {
    std::string error;
    EXPECT_FALSE(AnimatorController::FromJson(json::parse(text), "Broken", &error)) << text;
    // Only a fragment is searched for, so the wording around it can change without breaking the
    // case.
    EXPECT_NE(error.find(message), std::string::npos) << text << "\n  -> " << error;
    EXPECT_NE(error.find("\"Broken\""), std::string::npos) << "the message names the controller";
  }
}

// The message must hold the whole path as it was passed in, not just the file name.
TEST(AnimatorController, LoadingNamesTheFileThatFailed) {
  std::string error;
  EXPECT_FALSE(AnimatorController::Load("/nonexistent/Gun.json", &error));
  EXPECT_NE(error.find("/nonexistent/Gun.json"), std::string::npos) << error;
}

// Guards the shipped data against changes in the reader's rules. Every entry directly inside the
// directory is handed to Load without a filter on its name, so anything put there has to be a
// valid controller.
TEST(AnimatorController, EveryControllerOfTheGameDataLoads) {
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(VK_DATA_DIR) + "/animators")) {
    std::string error;
    EXPECT_TRUE(AnimatorController::Load(entry.path().string(), &error)) << error;
    ++seen;
  }
  // Without this, an empty directory would pass with nothing checked.
  EXPECT_GT(seen, 0);
}

}  // namespace
