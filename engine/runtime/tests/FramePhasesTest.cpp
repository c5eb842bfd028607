// The order in which the runtime calls components within a frame and across an object's life.
#include <gtest/gtest.h>

#include "engine/runtime/Runtime.h"

using namespace eng;

namespace {

// Records hook calls as text and compares their order with what a frame should produce. Recorder's
// hooks add "Label.hook" lines to the Journal held in the Runtime's state, and Take empties it, so
// each comparison covers just the calls made since the previous Take. The tests alternate an
// action or a Step with a Take; a Take whose result is dropped clears away the start-up calls.
// Thrower checks that an exception stays contained, and the last test reads the clock instead of
// the journal.
struct Journal {
  std::vector<std::string> lines;
};

class Recorder : public Behaviour {
 public:
  VK_COMPONENT(Recorder)
  std::string Label = "r";
  void Awake() override { Say("Awake"); }
  void OnEnable() override { Say("OnEnable"); }
  void OnDisable() override { Say("OnDisable"); }
  void Start() override { Say("Start"); }
  void FixedUpdate() override { Say("FixedUpdate"); }
  void Update() override { Say("Update"); }
  void LateUpdate() override { Say("LateUpdate"); }
  void OnGUI() override { Say("OnGUI"); }
  void OnDestroy() override { Say("OnDestroy"); }
  // Describing Label lets scene JSON set it by name, and it is set before Awake runs: loaded
  // recorders already say "a.Awake".
  static void Describe(auto& t) { t.Field("Label", &Recorder::Label); }

 private:
  // The lines live in the Runtime, not in the component, so the OnDestroy line can still be read
  // once the component is gone.
  void Say(const char* hook) { runtime().State<Journal>().lines.push_back(Label + "." + hook); }
};

std::vector<std::string> Take(Runtime& rt) { return std::exchange(rt.State<Journal>().lines, {}); }

TEST(FramePhases, FirstFramesOfAnObjectCreatedInCode) {
  RegisterType<Recorder>();
  Runtime rt;
  // This value and the first three steps are exact in binary, so the number of fixed steps due
  // does not hang on rounding.
  rt.SetFixedDeltaTime(0.125f);
  GameObject* obj = rt.CreateObject("a");
  obj->AddComponent<Recorder>();
  EXPECT_EQ(Take(rt), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));

  rt.Step(0.25f);  // two fixed steps fit in the first quarter second
  EXPECT_EQ(Take(rt), (std::vector<std::string>{"r.Start", "r.FixedUpdate", "r.FixedUpdate", "r.Update",
                                                "r.LateUpdate", "r.OnGUI"}));
  rt.Step(0.125f);  // 0.375 s: the third fixed step is due
  EXPECT_EQ(Take(rt), (std::vector<std::string>{"r.FixedUpdate", "r.Update", "r.LateUpdate", "r.OnGUI"}));
  rt.Step(0.0625f);  // 0.4375 s: no fixed step is due
  EXPECT_EQ(Take(rt), (std::vector<std::string>{"r.Update", "r.LateUpdate", "r.OnGUI"}));

  rt.Destroy(obj);
  EXPECT_EQ(Take(rt), std::vector<std::string>{});  // destruction waits for the end of the frame
  // The object marked for destruction still gets its whole frame; OnDisable and OnDestroy come
  // after OnGUI.
  rt.Step(0.001f);
  EXPECT_EQ(Take(rt), (std::vector<std::string>{"r.Update", "r.LateUpdate", "r.OnGUI", "r.OnDisable", "r.OnDestroy"}));
  rt.Step(0.02f);
  EXPECT_EQ(Take(rt), std::vector<std::string>{});
}

TEST(FramePhases, ObjectsLoadedWithASceneWakeInOrderAndStartTogether) {
  RegisterType<Recorder>();
  Runtime rt;
  nlohmann::json scene = {{"objects",
                           {{{"name", "A"}, {"components", {{{"type", "Recorder"}, {"Label", "a"}}}}},
                            {{"name", "B"},
                             {"active", false},
                             {"components", {{{"type", "Recorder"}, {"Label", "b"}}}}},
                            {{"name", "C"}, {"components", {{{"type", "Recorder"}, {"Label", "c"}}}}}}}};
  std::string error;
  ASSERT_TRUE(rt.scenes().LoadSceneFromJson("test", scene, &error)) << error;
  // Waking goes object by object, Awake and OnEnable together, while Step below runs one hook
  // across all objects before the next hook. B is inactive and stays silent.
  EXPECT_EQ(Take(rt), (std::vector<std::string>{"a.Awake", "a.OnEnable", "c.Awake", "c.OnEnable"}));
  rt.Step(0.001f);
  EXPECT_EQ(Take(rt), (std::vector<std::string>{"a.Start", "c.Start", "a.Update", "c.Update", "a.LateUpdate",
                                                "c.LateUpdate", "a.OnGUI", "c.OnGUI"}));

  // An inactive object wakes on its first activation and starts before its next frame.
  GameObject* b = rt.Find("A");
  ASSERT_NE(b, nullptr);
  GameObject* inactive = nullptr;
  // The full object list also holds inactive objects, which the name search leaves out.
  for (auto& o : rt.objects()) {
    if (o->name == "B") inactive = o.get();
  }
  ASSERT_NE(inactive, nullptr);
  EXPECT_EQ(rt.Find("B"), nullptr) << "Find skips inactive objects";
  inactive->SetActive(true);
  EXPECT_EQ(Take(rt), (std::vector<std::string>{"b.Awake", "b.OnEnable"}));
  rt.Step(0.001f);
  auto frame = Take(rt);
  ASSERT_FALSE(frame.empty());
  // The other recorders started in the earlier frame, so b's Start has to come ahead of their
  // Update lines.
  EXPECT_EQ(frame.front(), "b.Start");
}

TEST(FramePhases, DisablingStopsUpdatesButNotTheObject) {
  RegisterType<Recorder>();
  Runtime rt;
  GameObject* obj = rt.CreateObject("a");
  auto* r = obj->AddComponent<Recorder>();
  rt.Step(0.001f);
  Take(rt);
  r->SetEnabled(false);
  EXPECT_EQ(Take(rt), (std::vector<std::string>{"r.OnDisable"}));
  rt.Step(0.001f);
  EXPECT_EQ(Take(rt), std::vector<std::string>{});
  // Start ran in the first frame and is not repeated; enabling again brings OnEnable alone.
  r->SetEnabled(true);
  rt.Step(0.001f);
  EXPECT_EQ(Take(rt), (std::vector<std::string>{"r.OnEnable", "r.Update", "r.LateUpdate", "r.OnGUI"}));
}

TEST(FramePhases, DeactivatingAParentSilencesItsChildren) {
  RegisterType<Recorder>();
  Runtime rt;
  GameObject* parent = rt.CreateObject("parent");
  GameObject* child = rt.CreateObject("child", &parent->transform());
  // AddComponent has already run Awake and OnEnable when the label is set, so those two lines
  // still begin with "r"; the dropped Take removes them.
  child->AddComponent<Recorder>()->Label = "child";
  rt.Step(0.001f);
  Take(rt);
  parent->SetActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  // The child keeps its own flag, so activating the parent again is enough to bring it back.
  EXPECT_TRUE(child->activeSelf());
  EXPECT_EQ(Take(rt), (std::vector<std::string>{"child.OnDisable"}));
  rt.Step(0.001f);
  EXPECT_EQ(Take(rt), std::vector<std::string>{});
  parent->SetActive(true);
  EXPECT_EQ(Take(rt), (std::vector<std::string>{"child.OnEnable"}));
}

class Thrower : public Behaviour {
 public:
  VK_COMPONENT(Thrower)
  int updates = 0;
  void Update() override {
    // Counted before the throw, so the test can see that the component is called again in the next
    // frame.
    ++updates;
    throw std::runtime_error("boom");
  }
};

TEST(FramePhases, AFailingComponentIsLoggedAndTheFrameGoesOn) {
  RegisterType<Recorder>();
  Runtime rt;
  GameObject* obj = rt.CreateObject("a");
  auto* t = obj->AddComponent<Thrower>();
  obj->AddComponent<Recorder>();
  rt.Step(0.001f);
  rt.Step(0.001f);
  EXPECT_EQ(t->updates, 2);
  EXPECT_TRUE(rt.log().Contains("Update of Thrower on \"a\" failed: boom", LogLevel::Error));
  auto lines = Take(rt);
  // The recorder sits on the same object: two Update lines show that the exception stopped neither
  // its sibling nor the following frame.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "r.Update"), 2);
}

TEST(FramePhases, ClockValues) {
  Runtime rt;
  rt.Step(0.1f);
  rt.Step(0.1f);
  EXPECT_EQ(rt.time().frameCount, 2);
  EXPECT_NEAR(rt.time().time, 0.2, 1e-6);
  EXPECT_FLOAT_EQ(rt.time().deltaTime, 0.1f);
  rt.Step(5.0f);  // a long stall is capped like the engine's maximum frame time
  EXPECT_NEAR(rt.time().deltaTime, 1.0f / 3.0f, 1e-6);
  // Real time is not capped: 0.1 + 0.1 + 5.0 = 5.2, although deltaTime was cut to a third of a
  // second.
  EXPECT_NEAR(rt.time().realtimeSinceStartup, 5.2, 1e-6);
  rt.SetTimeScale(0.0f);
  rt.Step(0.1f);
  EXPECT_FLOAT_EQ(rt.time().deltaTime, 0.0f);
}

}  // namespace
