// Timed input scripts for tests and bots, in code and as data.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"

using namespace eng;

namespace {

// Plays timed input scripts through the Input module and checks what a component would see on each
// frame. RunScript puts a Reader in a runtime, plays the script and returns one text line per
// frame. The same scenario is built once through calls and once from JSON, and both must give the
// same lines. The remaining tests follow mouse and touch steps to the axes and check that
// malformed data is refused with a useful message.
RuntimeOptions Quiet() {
  RuntimeOptions o;
  o.echoLevel = LogLevel::Off;
  return o;
}

// What a component reads each frame, as a line per frame.
class Reader : public Behaviour {
 public:
  VK_COMPONENT(Reader)
  std::vector<std::string> seen;
  void Update() override {
    auto* in = runtime().GetModule<Input>();
    std::string line;
    if (in->GetKeyDown(Key::W)) line += "W+ ";
    if (in->GetKey(Key::W)) line += "W ";
    if (in->GetKeyUp(Key::W)) line += "W- ";
    if (in->GetKeyDown(Key::R)) line += "R+ ";
    if (in->GetButtonDown("Fire1")) line += "Fire1+ ";
    if (in->GetButtonUp("Fire1")) line += "Fire1- ";
    // The cast truncates toward zero, so -1 prints as "H-1" but a half-pushed axis would print as
    // "H0". Scripts read this way should use whole values.
    if (in->GetAxis("Horizontal") != 0) line += "H" + std::to_string(static_cast<int>(in->GetAxis("Horizontal")));
    // Quiet frames push an empty line too, which keeps the index in the list equal to the frame
    // number.
    seen.push_back(line);
  }
};

// Frames must exceed the script's last frame, or the check that it finished fails: a script ending
// at frame 3 is run for 5. The list is returned by copy, since the reader belongs to the runtime
// that is destroyed here.
std::vector<std::string> RunScript(ScriptedInput script, int frames) {
  RegisterType<Reader>();
  Runtime rt(Quiet());
  Input& input = rt.AddModule<Input>(rt);
  auto* reader = rt.CreateObject("bot")->AddComponent<Reader>();
  input.Play(std::move(script));
  rt.StepFrames(frames, 1.0f / 64.0f);
  EXPECT_FALSE(input.ScriptRunning());
  return reader->seen;
}

TEST(ScriptedInput, StepsHappenAtTheirFrames) {
  ScriptedInput s;
  s.At(3).Release(Key::W).SetButton("Fire1", false).SetAxis("Horizontal", 0);  // written out of order
  s.At(0).Press(Key::W);
  s.At(1).SetButton("Fire1", true).Tap(Key::R).SetAxis("Horizontal", -1);
  EXPECT_EQ(s.LastFrame(), 3);
  // Frame 2 has no steps, yet W and the axis persist because both hold until changed. The tap of R
  // shows only in frame 1, and frame 4 is empty since frame 3 let go of everything.
  const std::vector<std::string> expected = {"W+ W ", "W R+ Fire1+ H-1", "W H-1", "W- Fire1- ", ""};
  EXPECT_EQ(RunScript(std::move(s), 5), expected);
}

TEST(ScriptedInput, ReadFromData) {
  const auto doc = nlohmann::json::parse(R"([
    {"frame": 0, "press": "W"},
    {"frame": 1, "button": "Fire1", "down": true},
    {"frame": 1, "tap": "R"},
    {"frame": 1, "axis": "Horizontal", "value": -1},
    {"frame": 3, "release": "W"},
    {"frame": 3, "button": "Fire1", "down": false},
    {"frame": 3, "axis": "Horizontal", "value": 0}
  ])");
  std::string error;
  auto s = ScriptedInput::FromJson(doc, &error);
  ASSERT_TRUE(s) << error;
  const std::vector<std::string> expected = {"W+ W ", "W R+ Fire1+ H-1", "W H-1", "W- Fire1- ", ""};
  EXPECT_EQ(RunScript(std::move(*s), 5), expected);
}

TEST(ScriptedInput, MouseAndTouchStepsGoThroughTheDevicePath) {
  Runtime rt(Quiet());
  Input& input = rt.AddModule<Input>(rt);
  TouchControls c;
  // The finger ends 50 to the right of the centre with a radius of 50, which is full deflection,
  // 1.0. Both touch steps share frame 1, so they must be applied in the order written.
  c.AddStick("Move", {100, 100}, 50, "Horizontal", "Vertical");
  input.SetTouchControls(std::move(c));
  std::string error;
  auto s = ScriptedInput::FromJson(nlohmann::json::parse(R"([
    {"frame": 0, "mouse": [20, 0]},
    {"frame": 1, "touch": 7, "at": [100, 100], "phase": "Began"},
    {"frame": 1, "touch": 7, "at": [150, 100], "phase": "Moved"}])"), &error);
  ASSERT_TRUE(s) << error;
  input.Play(std::move(*s));
  rt.Step(0.01f);
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 2.0f);
  rt.Step(0.01f);
  EXPECT_EQ(input.GetAxis("Mouse X"), 0.0f);
  EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 1.0f);
}

// Each message is only a fragment that the error has to contain. Steps are numbered from zero, so
// the bad second entry is reported as step 1.
TEST(ScriptedInput, MalformedDataIsRefusedWithTheStepNamed) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"frame": 0})", "expected a list"},
      {R"([{"press": "W"}])", "step 0: \"frame\""},
      {R"([{"frame": -1, "press": "W"}])", "step 0: \"frame\""},
      {R"([{"frame": 1.5, "press": "W"}])", "step 0: \"frame\""},
      {R"([{"frame": 0, "press": "W"}, {"frame": 0, "press": "Shift"}])", "step 1: unknown key"},
      {R"([{"frame": 0, "press": 12}])", "unknown key"},
      {R"([{"frame": 0, "button": "Fire1"}])", "\"down\""},
      {R"([{"frame": 0, "axis": "Horizontal", "value": "1"}])", "finite"},
      {R"([{"frame": 0, "mouse": [1]}])", "[dx, dy]"},
      {R"([{"frame": 0, "touch": 1, "at": [0, 0], "phase": "Pressed"}])", "phase"},
      {R"([{"frame": 0, "touch": 1, "phase": "Began"}])", "\"at\""},
      {R"([{"frame": 0, "jump": true}])", "no action"},
      {R"([3])", "expected an object"},
  };
  for (const auto& [text, message] : cases) {
    std::string error;
    EXPECT_FALSE(ScriptedInput::FromJson(nlohmann::json::parse(text), &error)) << text;
    EXPECT_NE(error.find(message), std::string::npos) << text << " -> " << error;
  }
}

}  // namespace
