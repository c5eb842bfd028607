// The state machine alone: transitions, exit times, cross-fades and when events fire.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimatorPlayback.h"

using namespace eng;

namespace {

constexpr float kFrame = 1.0f / 64.0f;  // exact in binary, so event times land on frames exactly

// Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. After a
// refusal it returns null, and a playback over null ignores its steps and refuses its setters.
std::shared_ptr<const AnimatorController> Controller(const char* text) {
  std::string error;
  auto c = AnimatorController::FromJson(nlohmann::json::parse(text), "Test", &error);
  EXPECT_TRUE(c) << error;
  return c;
}

// A weapon: a trigger plays a shot whose event releases the bullet; the shot fades back to idle.
std::shared_ptr<const AnimatorController> Weapon() {
  // The times are whole numbers of 1/64 s frames: 0.0625 is 4, 0.125 is 8, 0.25 is 16 and 1.375 is
  // 88. Changing one shifts the frame numbers expected in the tests below. Shooting can interrupt
  // any state, whereas reloading starts from Idle alone.
  return Controller(R"({
    "parameters": [{"name": "shoot", "type": "trigger"}, {"name": "reloading", "type": "trigger"}],
    "default": "Idle",
    "states": [{"name": "Idle", "length": 1, "loop": true, "events": [{"time": 0.5, "function": "Breathe"}]},
               {"name": "Shoot", "length": 0.25, "events": [{"time": 0, "function": "Flash"},
                                                            {"time": 0.0625, "function": "OnAction"}]},
               {"name": "Reload", "length": 1.5, "events": [{"time": 1.375, "function": "ReloadComplete"}]}],
    "transitions": [{"from": "Any", "to": "Shoot", "conditions": [{"param": "shoot"}]},
                    {"from": "Idle", "to": "Reload", "conditions": [{"param": "reloading"}]},
                    {"from": "Shoot", "to": "Idle", "exitTime": 1, "duration": 0.125},
                    {"from": "Reload", "to": "Idle", "exitTime": 1}]})");
}

// Steps frame by frame and notes "frame:function" for every event.
struct Player {
  AnimatorPlayback p;
  int frame = 0;
  std::vector<std::string> log;
  explicit Player(std::shared_ptr<const AnimatorController> c) : p(std::move(c)) {}
  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) {
      // Step appends without clearing, so a fresh list for each frame keeps earlier events from
      // being logged again.
      std::vector<FiredEvent> fired;
      p.Step(dt, fired);
      // Counted before logging, so the first step is frame 1.
      ++frame;
      for (auto& f : fired) log.push_back(std::to_string(frame) + ":" + f.event->function);
    }
  }
};

TEST(AnimatorPlayback, ATriggerPlaysItsStateAndFiresTheEventOnTime) {
  Player w(Weapon());
  w.Frames(2);
  w.p.SetTrigger("shoot");
  w.Frames(1);  // frame 3 takes the transition, enters the shot and plays its first 1/64 s
  EXPECT_TRUE(w.p.IsInState("Shoot"));
  EXPECT_FALSE(w.p.GetBool("shoot")) << "the transition consumes its trigger";
  w.Frames(4);
  // The entry event fires with the step that enters; OnAction at 0.0625 s = the fourth shot frame.
  EXPECT_EQ(w.log, (std::vector<std::string>{"3:Flash", "6:OnAction"}));
}

TEST(AnimatorPlayback, ExitTimeFadesBackAndTheFadingStateIsSilent) {
  Player w(Weapon());
  w.p.SetTrigger("shoot");
  // Frame 1 both takes the transition and plays 1/64 s, so 16 frames bring the shot to exactly
  // 0.25 s. The exit time was tested before that last advance, so the fade waits for frame 17.
  w.Frames(16);  // the whole 0.25 s shot
  EXPECT_TRUE(w.p.IsInState("Shoot"));
  EXPECT_FALSE(w.p.IsInTransition());
  EXPECT_FLOAT_EQ(w.p.NormalizedTime(), 1.0f);
  w.Frames(1);
  EXPECT_TRUE(w.p.IsInTransition());
  EXPECT_EQ(w.p.nextState(), w.p.controller()->FindState("Idle"));
  // With frame 17 this makes seven of the eight fade steps.
  w.Frames(6);
  EXPECT_TRUE(w.p.IsInTransition());
  w.Frames(1);  // 8 frames = the 0.125 s fade
  EXPECT_FALSE(w.p.IsInTransition());
  EXPECT_TRUE(w.p.IsInState("Idle"));
  EXPECT_DOUBLE_EQ(w.p.StateTime(), 0.125) << "idle played on through the fade";
  // Drops the shot's events so that only what Idle fires after the fade is compared.
  w.log.clear();
  w.Frames(24);  // idle began playing in frame 17, so its 0.5 s comes 32 frames on
  EXPECT_EQ(w.log, std::vector<std::string>{"48:Breathe"});
}

TEST(AnimatorPlayback, ReloadCompleteComesAtTheEndOfTheReload) {
  Player w(Weapon());
  w.p.SetTrigger("reloading");
  // Runs past the 96 frames of the reload: frame 97 returns to Idle without a fade, and the four
  // frames spent there are too few to reach Breathe.
  w.Frames(100);
  EXPECT_EQ(w.log, std::vector<std::string>{"88:ReloadComplete"})
      << "the reload starts at frame 1 (idle never plays); 1.375 s is its 88th frame";
}

TEST(AnimatorPlayback, LoopingStatesFireOncePerPassEvenInLongSteps) {
  Player w(Controller(R"({"states": [{"name": "Run", "length": 0.5, "loop": true,
                                      "events": [{"time": 0.25, "function": "Foot"}]}]})"));
  w.Frames(1, 1.25f);  // passes 0, 1 and 2 reach 0.25, 0.75 and 1.25 s
  EXPECT_EQ(w.log.size(), 3u);
  w.Frames(1, 0.25f);  // 1.25 s was already counted; 1.75 s is not yet reached
  EXPECT_EQ(w.log.size(), 3u);
  w.Frames(1, 0.25f);
  EXPECT_EQ(w.log.size(), 4u);
  // The step is capped at 64 passes, here 32 s, taking the clock from 1.75 s to 33.75 s. The limit
  // of 65 leaves room for one more event at the edge.
  w.Frames(1, 1e9f);  // a frame of ages is bounded, not a hang
  EXPECT_LE(w.log.size(), 4u + 65u);
}

// The event sits exactly at the clip's end, which still counts as reached in frame 32. The clock
// then runs on without wrapping, to 1 s or two passes after 64 frames, and fires nothing more.
TEST(AnimatorPlayback, OneShotStatesHoldTheirLastFrameAndFireOnce) {
  Player w(Controller(R"({"states": [{"name": "Open", "length": 0.5, "events": [{"time": 0.5, "function": "Opened"}]}]})"));
  w.Frames(64);
  EXPECT_EQ(w.log, std::vector<std::string>{"32:Opened"});
  EXPECT_GT(w.p.NormalizedTime(), 1.0f);
}

// One value is written to all three parameters, and the condition picks the one that matters.
struct ConditionCase {
  const char* condition;
  float value;
  bool taken;
};

TEST(AnimatorPlayback, ConditionsOnNumbersAndFlags) {
  const ConditionCase cases[] = {
      {R"({"param": "n", "mode": "equals", "value": 2})", 2, true},
      {R"({"param": "n", "mode": "equals", "value": 2})", 3, false},
      {R"({"param": "n", "mode": "notEqual", "value": 2})", 3, true},
      {R"({"param": "n", "mode": "greater", "value": 2})", 2, false},
      {R"({"param": "n", "mode": "less", "value": 2})", 1, true},
      {R"({"param": "f", "mode": "greater", "value": 0.4})", 0.5f, true},
      {R"({"param": "f", "mode": "less", "value": 0.4})", 0.5f, false},
      {R"({"param": "b"})", 1, true},
      {R"({"param": "b"})", 0, false},
      {R"({"param": "b", "mode": "ifNot"})", 0, true},
  };
  // The transition has no duration, so a single step is enough to see whether B was entered. The
  // cases at the threshold itself, such as "greater" 2 with a value of 2, show that the comparison
  // is strict.
  for (const auto& c : cases) {
    std::string text = std::string(R"({"parameters": [{"name": "n", "type": "int"}, {"name": "f", "type": "float"},
      {"name": "b", "type": "bool"}], "states": [{"name": "A"}, {"name": "B"}],
      "transitions": [{"from": "A", "to": "B", "conditions": [)") + c.condition + "]}]}";
    AnimatorPlayback p(Controller(text.c_str()));
    p.SetInteger("n", static_cast<int>(c.value));
    p.SetFloat("f", c.value);
    p.SetBool("b", c.value != 0);
    std::vector<FiredEvent> fired;
    p.Step(kFrame, fired);
    EXPECT_EQ(p.IsInState("B"), c.taken) << c.condition << " with " << c.value;
  }
}

TEST(AnimatorPlayback, AnyStateDoesNotRestartItsOwnStateUnlessAsked) {
  const char* text = R"({"parameters": [{"name": "Open", "type": "bool"}], "states": [{"name": "A"}, {"name": "Opened"}],
    "transitions": [{"from": "Any", "to": "Opened", "conditions": [{"param": "Open"}], "canTransitionToSelf": %s}]})";
  for (bool self : {false, true}) {
    char buffer[512];
    // The text is a printf format: its single %s becomes a JSON literal, so a percent sign added
    // to it would have to be doubled.
    std::snprintf(buffer, sizeof buffer, text, self ? "true" : "false");
    AnimatorPlayback p(Controller(buffer));
    p.SetBool("Open", true);
    std::vector<FiredEvent> fired;
    for (int i = 0; i < 10; ++i) p.Step(kFrame, fired);
    EXPECT_TRUE(p.IsInState("Opened"));
    // A restart puts the clock back to 0 and then plays the same step, leaving one frame on it
    // instead of ten.
    EXPECT_DOUBLE_EQ(p.StateTime(), self ? kFrame : 10 * kFrame) << (self ? "restarts every frame" : "plays on");
  }
}

TEST(AnimatorPlayback, PlayJumpsAndBadRequestsAreRefused) {
  AnimatorPlayback p(Weapon());
  EXPECT_TRUE(p.Play("Reload", 0.5f));
  EXPECT_TRUE(p.IsInState("Reload"));
  // Half a pass of the 1.5 s reload is 0.75 s. The refused calls that follow must leave this state
  // and time alone.
  EXPECT_DOUBLE_EQ(p.StateTime(), 0.75);
  EXPECT_FALSE(p.Play("Dance"));
  EXPECT_FALSE(p.SetBool("shoot", true)) << "a trigger is not a bool";
  EXPECT_FALSE(p.SetFloat("missing", 1));
  EXPECT_FALSE(p.SetInteger("shoot", 1));
  std::vector<FiredEvent> fired;
  // Both bad times count as 0, so the clock stays put; no event lies at 0.75 s and the exit time
  // is still ahead, so nothing fires either.
  p.Step(std::numeric_limits<float>::quiet_NaN(), fired);
  p.Step(-5.0f, fired);
  EXPECT_DOUBLE_EQ(p.StateTime(), 0.75) << "a bad frame time does not move the clip";
  AnimatorPlayback empty;
  empty.Step(kFrame, fired);  // no controller: nothing to do, no crash
  EXPECT_FALSE(empty.SetTrigger("shoot"));
  EXPECT_TRUE(fired.empty());
}

TEST(AnimatorPlayback, CrossFadeEntersItsStateAfterTheDuration) {
  Player w(Weapon());
  ASSERT_TRUE(w.p.CrossFade("Shoot", 0.0625f));
  w.Frames(3);
  EXPECT_TRUE(w.p.IsInTransition());
  w.Frames(1);
  EXPECT_TRUE(w.p.IsInState("Shoot"));
  // The destination plays from the first fade frame, so Flash comes at once. OnAction falls on the
  // fourth step, the one that ends the fade, and must appear once, not again after the switch.
  EXPECT_EQ(w.log, (std::vector<std::string>{"1:Flash", "4:OnAction"}));
}

}  // namespace

namespace {

// Runs the shipped panel data instead of a text in the test, so editing its state names or timings
// can break this test.
TEST(AnimatorPlayback, APanelOpensOnItsBoolAndClosesWhenItIsCleared) {
  std::string error;
  auto panel = AnimatorController::Load(std::string(VK_DATA_DIR) + "/animators/Panel.json", &error);
  ASSERT_TRUE(panel) << error;
  Player p(panel);
  p.Frames(4);
  EXPECT_TRUE(p.p.IsInState("Closed"));
  p.p.SetBool("Open", true);
  p.Frames(1);
  EXPECT_TRUE(p.p.IsInState("Opening"));
  // The step above already played 1/64 s. Fifteen of these finish the opening and the sixteenth
  // takes its exit.
  p.Frames(16);  // the 0.25 s opening has played; the next step moves on
  EXPECT_TRUE(p.p.IsInState("Shown"));
  p.Frames(64);
  EXPECT_TRUE(p.p.IsInState("Shown")) << "a bool stays set: the panel stays open";
  p.p.SetBool("Open", false);
  p.Frames(1);
  // This needs a closing fade longer than one frame; a shorter one would already be over after
  // this step.
  EXPECT_TRUE(p.p.IsInTransition());
  p.Frames(8);
  EXPECT_TRUE(p.p.IsInState("Closed"));
}

}  // namespace
