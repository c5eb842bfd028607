// Timed routines under the stepped clock.
#include <gtest/gtest.h>

#include "engine/runtime/Runtime.h"

using namespace eng;

namespace {

// Test component that records what the routines do as text in order, so a test can compare both
// the sequence and the frame numbers.
class Host : public Behaviour {
 public:
  VK_COMPONENT(Host)
  std::vector<std::string> events;
};

// Goes through three kinds of wait and logs the frame in which it resumes from each.
Routine Waits(Host* h) {
  h->events.push_back("begin@" + std::to_string(h->runtime().time().frameCount));
  // With steps of 0.125 s this takes exactly two steps. Both numbers are exact in binary, so
  // rounding cannot push the resume into a neighbouring frame.
  co_await WaitSeconds{0.25f};
  h->events.push_back("seconds@" + std::to_string(h->runtime().time().frameCount));
  co_await WaitFrames{2};
  h->events.push_back("frames@" + std::to_string(h->runtime().time().frameCount));
  co_await WaitEndOfFrame{};
  h->events.push_back("end@" + std::to_string(h->runtime().time().frameCount));
}

TEST(Routines, ResumeAtTheRightFrames) {
  Runtime rt;
  auto* h = rt.CreateObject("h")->AddComponent<Host>();
  rt.StartRoutine(*h, Waits(h));
  EXPECT_EQ(h->events, (std::vector<std::string>{"begin@0"}));  // runs to its first wait at once
  // Eight steps are more than the four the routine needs, so a stray extra resume would show up as
  // an extra event.
  for (int i = 0; i < 8; ++i) rt.Step(0.125f);
  // 0.25 s after frame 0 is frame 2; two frames later is 4; the end of that same frame is still 4.
  EXPECT_EQ(h->events, (std::vector<std::string>{"begin@0", "seconds@2", "frames@4", "end@4"}));
  EXPECT_EQ(rt.RunningRoutines(h), 0u);
}

// The first event is logged before any wait, so it appears while StartRoutine is still running the
// parent.
Routine Child(Host* h) {
  h->events.push_back("child");
  co_await WaitFrames{1};
  h->events.push_back("child done");
}

Routine Parent(Host* h) {
  co_await Child(h);
  h->events.push_back("parent after child");
}

TEST(Routines, AwaitingAnotherRoutineContinuesWhenItEnds) {
  Runtime rt;
  auto* h = rt.CreateObject("h")->AddComponent<Host>();
  rt.StartRoutine(*h, Parent(h));
  // Starting the parent ran straight into the child, up to the child's first wait, without a step.
  EXPECT_EQ(h->events, (std::vector<std::string>{"child"}));
  rt.Step(0.1f);
  // The parent resumes in the same step in which its child ends, not one frame later.
  EXPECT_EQ(h->events, (std::vector<std::string>{"child", "child done", "parent after child"}));
}

// Has no end of its own: one tick at the start, then one per step until something stops it.
Routine Forever(Host* h) {
  while (true) {
    h->events.push_back("tick");
    co_await WaitFrames{1};
  }
}

// One way of stopping a routine. The callback receives the runtime, object and component so that
// each case can use whichever it needs.
struct StopCase {
  const char* name;
  std::function<void(Runtime&, GameObject&, Host&)> stop;
  size_t ticksAfter;  // ticks that still happen after stopping and three more frames
};

TEST(Routines, StopWithTheirOwner) {
  const StopCase cases[] = {
      {"destroyed", [](Runtime& rt, GameObject& o, Host&) { rt.Destroy(&o); }, 1},
      {"destroyed now", [](Runtime& rt, GameObject& o, Host&) { rt.DestroyImmediate(&o); }, 0},
      {"deactivated", [](Runtime&, GameObject& o, Host&) { o.SetActive(false); }, 0},
      {"stopped", [](Runtime& rt, GameObject&, Host& h) { rt.StopAllRoutines(h); }, 0},
      {"only disabled", [](Runtime&, GameObject&, Host& h) { h.SetEnabled(false); }, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime rt;
    GameObject* obj = rt.CreateObject("h");
    auto* h = obj->AddComponent<Host>();
    rt.StartRoutine(*h, Forever(h));
    rt.Step(0.1f);
    size_t before = h->events.size();
    // The raw pointer h may dangle once the case has run. This reference turns false when the
    // component is gone, so the loop below tests it before each use.
    Ref<Host> alive(h);
    c.stop(rt, *obj, *h);
    // In the "destroyed" case the object lives to the end of this frame, so one more tick happens.
    size_t ticks = 0;
    for (int i = 0; i < 3; ++i) {
      if (alive) before = std::min(before, alive->events.size());
      size_t had = alive ? alive->events.size() : 0;
      rt.Step(0.1f);
      if (alive) ticks += alive->events.size() - had;
    }
    // When the host dies during a step, its event list goes too and the last tick cannot be read
    // back. That case therefore checks the reference instead of the count.
    if (c.ticksAfter == 1) {
      EXPECT_FALSE(alive);  // gone, and its routine with it
    } else {
      EXPECT_EQ(ticks, c.ticksAfter);
    }
    // Disabling the component alone leaves the routine running; the other four cases leave none.
    EXPECT_EQ(rt.RunningRoutines(), c.ticksAfter == 3 ? 1u : 0u);
  }
}

TEST(Routines, InvokeAndRepeat) {
  Runtime rt;
  GameObject* obj = rt.CreateObject("h");
  auto* h = obj->AddComponent<Host>();
  int once = 0, repeats = 0;
  rt.Invoke(*h, [&] { ++once; }, 0.5f);
  // A zero delay means the next step, not the call itself, so firing starts in frame 1 and then
  // repeats every two steps.
  rt.InvokeRepeating(*h, [&] { ++repeats; }, 0.0f, 0.25f);
  for (int i = 0; i < 8; ++i) rt.Step(0.125f);  // one second
  EXPECT_EQ(once, 1);
  EXPECT_EQ(repeats, 4);  // frames 1, 3, 5, 7
  obj->SetActive(false);  // invokes keep going on an inactive object
  // These are frames 9 and 10, of which only 9 is due, so the count goes from 4 to 5.
  for (int i = 0; i < 2; ++i) rt.Step(0.125f);
  EXPECT_EQ(repeats, 5);
  rt.CancelInvokes(*h);
  for (int i = 0; i < 4; ++i) rt.Step(0.125f);
  EXPECT_EQ(repeats, 5);
}

Routine Fails(Host* h) {
  // Waiting first makes the exception surface inside a step rather than inside StartRoutine.
  co_await WaitFrames{1};
  h->events.push_back("about to fail");
  throw std::runtime_error("broken routine");
}

TEST(Routines, AFailingRoutineIsLoggedAndDropped) {
  Runtime rt;
  auto* h = rt.CreateObject("h")->AddComponent<Host>();
  rt.StartRoutine(*h, Fails(h));
  // The throw comes in the first frame; the other two show that stepping goes on and the routine
  // is not resumed.
  rt.StepFrames(3, 0.1f);
  EXPECT_EQ(h->events.size(), 1u);
  EXPECT_TRUE(rt.log().Contains("broken routine", LogLevel::Error));
  EXPECT_EQ(rt.RunningRoutines(), 0u);
}

Routine LongChild(Host* h) {
  for (int i = 0; i < 3; ++i) {
    h->events.push_back("child tick");
    co_await WaitFrames{1};
  }
}

Routine WaitsForLongChild(Host* h) {
  co_await LongChild(h);
  h->events.push_back("parent resumed");
}

TEST(Routines, StoppingAParentAlsoStopsTheRoutineItWaitsFor) {
  Runtime rt;
  auto* h = rt.CreateObject("h")->AddComponent<Host>();
  RoutineId id = rt.StartRoutine(*h, WaitsForLongChild(h));
  rt.Step(0.1f);
  rt.StopRoutine(id);
  // Four frames would be enough for the child's third tick and for its end, which is when the
  // parent would have resumed.
  rt.StepFrames(4, 0.1f);  // the stopped parent's entry is gone; its child must not resume it
  EXPECT_EQ(h->events, (std::vector<std::string>{"child tick", "child tick"}));
  EXPECT_EQ(rt.RunningRoutines(), 0u);
}

}  // namespace
