// The Animator component on scene objects: controllers from data, parameters set by other components,
// events delivered as named methods.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/runtime/Runtime.h"

using namespace eng;
using nlohmann::json;

namespace {

// One 64th of a second is exact in binary, so frame times add up without rounding and a clip time
// such as 0.0625 (four frames) can be compared exactly.
constexpr float kFrame = 1.0f / 64.0f;

// Stands in for a weapon: pulls its animator's trigger at a chosen frame and notes each event it gets.
class FakeGun : public Behaviour {
 public:
  VK_COMPONENT(FakeGun)
  std::string Trigger;
  int TriggerFrame = -1;
  int ShootType = 0;
  std::vector<std::string> heard;
  // Stays at -1 when OnAction does not run, which is what the reload case expects.
  double stateTimeAtAction = -1;

  void Update() override {
    if (runtime().time().frameCount == TriggerFrame) {
      auto* a = gameObject().GetComponent<Animator>();
      // The integer goes in before the trigger, so the choice between shot and melee swing is
      // already set when the trigger is pulled.
      a->SetInteger("shoot_type", ShootType);
      a->SetTrigger(Trigger);
    }
  }
  void OnAction() {
    Note("OnAction");
    stateTimeAtAction = gameObject().GetComponent<Animator>()->playback().StateTime();
  }
  void ReloadComplete() { Note("ReloadComplete"); }
  void Step(int foot) { Note("Step" + std::to_string(foot)); }
  // The note has to come first: DestroyImmediate takes down the object that owns this component,
  // so no member may be touched after it.
  void Vanish() {
    Note("Vanish");
    runtime().DestroyImmediate(&gameObject());
  }
  // Scene data fills the fields by these names, and animation events find their methods by them.
  // An event whose function is not listed here would not reach the gun.
  static void Describe(auto& t) {
    t.Field("Trigger", &FakeGun::Trigger);
    t.Field("TriggerFrame", &FakeGun::TriggerFrame);
    t.Field("ShootType", &FakeGun::ShootType);
    t.Method("OnAction", &FakeGun::OnAction);
    t.Method("ReloadComplete", &FakeGun::ReloadComplete);
    t.Method("Step", &FakeGun::Step);
    t.Method("Vanish", &FakeGun::Vanish);
  }

 private:
  void Note(const std::string& what) {
    // An entry joins the event and its frame, so "Step1@8" is Step called with 1 in frame 8.
    heard.push_back(what + "@" + std::to_string(runtime().time().frameCount));
  }
};

RuntimeOptions Options(const std::string& dataDir = VK_DATA_DIR) {
  RuntimeOptions o;
  o.dataDir = dataDir;
  // Several tests cause errors on purpose. Echo is off for them, and they read the messages back
  // through log().
  o.echoLevel = LogLevel::Off;
  return o;
}

// A gun object whose Animator comes first, so stepping it before the gun's Update would lag a frame.
FakeGun* LoadGun(Runtime& rt, const std::string& trigger, int frame, int shootType = 0, float speed = 1.0f) {
  RegisterAnimTypes();
  RegisterType<FakeGun>();
  json scene = {{"objects",
                 {{{"name", "Gun"},
                   {"components",
                    {{{"type", "Animator"}, {"Controller", "animators/Weapon.json"}, {"Speed", speed}},
                     {{"type", "FakeGun"}, {"Trigger", trigger}, {"TriggerFrame", frame}, {"ShootType", shootType}}}}}}}};
  std::string error;
  // ASSERT_TRUE cannot be used in a function that returns a value, so a failed load is noted here
  // and callers check the returned pointer for null.
  EXPECT_TRUE(rt.scenes().LoadSceneFromJson("range", scene, &error)) << error;
  GameObject* gun = rt.Find("Gun");
  return gun ? gun->GetComponent<FakeGun>() : nullptr;
}

struct ShotCase {
  const char* name;
  const char* trigger;
  int shootType;
  float speed;
  std::vector<std::string> heard;
  double clipTime;  // how far into its state the OnAction event found the clip
};

TEST(Animator, TriggersFireTheirEventsAtTheRightTime) {
  // The frame of an event is the trigger frame plus the frames needed, less one, because the
  // trigger frame already plays. The swing needs 0.25 s, or 16 frames: 3 + 16 - 1 = 18. At double
  // speed a frame plays 2/64 s, so 0.0625 s takes two frames and lands on frame 4.
  const ShotCase cases[] = {
      // Trigger in frame 3: the shot enters and plays 1/64 s that frame; 0.0625 s is its fourth frame.
      {"shot", "shoot", 0, 1.0f, {"OnAction@6"}, 0.0625},
      {"melee swing (shoot_type 1)", "shoot", 1, 1.0f, {"OnAction@18"}, 0.25},
      {"shot at double speed", "shoot", 0, 2.0f, {"OnAction@4"}, 0.0625},
      {"reload", "reloading", 0, 1.0f, {"ReloadComplete@90"}, -1},
  };
  for (const auto& c : cases) {
    // A new Runtime for each case starts the frame count again, which the expected frame numbers
    // depend on.
    Runtime rt(Options());
    FakeGun* gun = LoadGun(rt, c.trigger, 3, c.shootType, c.speed);
    ASSERT_NE(gun, nullptr);
    // The latest event is due in frame 90; the remaining 30 frames leave time to get back to Idle.
    rt.StepFrames(120, kFrame);
    EXPECT_EQ(gun->heard, c.heard) << c.name;
    EXPECT_DOUBLE_EQ(gun->stateTimeAtAction, c.clipTime) << c.name;
    EXPECT_EQ(gun->gameObject().GetComponent<Animator>()->CurrentStateName(), "Idle") << c.name << " returns to idle";
  }
}

TEST(Animator, UnknownParametersAndStatesAreLoggedOnceAndIgnored) {
  Runtime rt(Options());
  FakeGun* gun = LoadGun(rt, "fire", 1);  // the controller has no "fire"
  ASSERT_NE(gun, nullptr);
  auto* a = gun->gameObject().GetComponent<Animator>();
  rt.StepFrames(3, kFrame);
  // The gun already tried "fire" in frame 1, so this is the second attempt, and the count of 1
  // below shows that the repeat is not logged.
  a->SetTrigger("fire");
  a->SetBool("shoot", true);  // a trigger, not a bool
  a->Play("Dance");
  EXPECT_EQ(rt.log().Count("no trigger parameter \"fire\""), 1);
  EXPECT_EQ(rt.log().Count("no bool parameter \"shoot\""), 1);
  EXPECT_EQ(rt.log().Count("no state \"Dance\""), 1);
  EXPECT_TRUE(rt.log().Contains("(Weapon)")) << "the line names the controller";
  EXPECT_EQ(a->CurrentStateName(), "Idle");
  EXPECT_TRUE(gun->heard.empty());
}

TEST(Animator, ABrokenControllerFileIsReportedOnceAndTheAnimatorStaysStill) {
  // The process id keeps test runs going on at the same time out of each other's folders.
  const auto dir = std::filesystem::temp_directory_path() / ("vk_anim_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "animators");
  // The stream is a temporary, so the file is written out and closed at the end of this statement,
  // before the Runtime reads it.
  std::ofstream(dir / "animators/Bad.json") << R"({"states": [{"name": "A", "length": -1}]})";
  {
    RegisterType<Animator>();
    Runtime rt(Options(dir.string()));
    json scene = {{"objects",
                   {{{"name", "One"}, {"components", {{{"type", "Animator"}, {"Controller", "animators/Bad.json"}}}}},
                    {{"name", "Two"}, {"components", {{{"type", "Animator"}, {"Controller", "animators/Bad.json"}}}}}}}};
    std::string error;
    ASSERT_TRUE(rt.scenes().LoadSceneFromJson("s", scene, &error)) << error;
    rt.StepFrames(2, kFrame);
    // Two animators name the same bad file, yet one message is expected. The scene itself still
    // loads, and the animator is left with a null controller.
    EXPECT_EQ(rt.log().Count("length must be above zero"), 1);
    EXPECT_EQ(rt.Find("One")->GetComponent<Animator>()->controller(), nullptr);
  }
  std::filesystem::remove_all(dir);
}

TEST(Animator, EventsCarryTheirArgumentAndSurviveTheirReceiverDestroyingTheObject) {
  RegisterType<Animator>();
  RegisterType<FakeGun>();
  std::string error;
  // At 1/64 s a frame, the events at 0.125, 0.375 and 0.4375 s fall in frames 8, 24 and 28. The
  // last two share a time, so the second comes due just after its receiver has destroyed the
  // object.
  auto controller = AnimatorController::FromJson(json::parse(R"({"states": [{"name": "Walk", "length": 0.5,
      "loop": true, "events": [{"time": 0.125, "function": "Step", "int": 1},
                               {"time": 0.375, "function": "Step", "int": 2},
                               {"time": 0.4375, "function": "Vanish"},
                               {"time": 0.4375, "function": "Step", "int": 3}]}]})"),
                                                 "Walker", &error);
  ASSERT_TRUE(controller) << error;
  Runtime rt(Options());
  GameObject* walker = rt.CreateObject("Walker");
  auto* gun = walker->AddComponent<FakeGun>();
  walker->AddComponent<Animator>()->SetController(controller);
  std::vector<std::string>* heard = &gun->heard;
  std::vector<std::string> copy;
  // Keep what it heard after the object is gone.
  rt.StepFrames(27, kFrame);
  // The pointer leads into the gun, which is gone after frame 28, so the list is copied while
  // frame 27 is the last one played.
  copy = *heard;
  EXPECT_EQ(copy, (std::vector<std::string>{"Step1@8", "Step2@24"}));
  rt.StepFrames(5, kFrame);  // frame 28 vanishes; the event after it in the same frame is dropped
  EXPECT_EQ(rt.Find("Walker"), nullptr);
}

}  // namespace
