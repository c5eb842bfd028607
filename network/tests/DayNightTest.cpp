// The day-night cycle under the stepped clock: its two ways of running, a clock that cannot run,
// the look it gives the world, and the host's time of day on every device, late joiners included.
#include <cmath>
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/render/Light.h"
#include "engine/render/RenderWorld.h"
#include "engine/runtime/Runtime.h"
#include "network/DayNightCycle.h"
#include "network/EnvironmentManager.h"
#include "network/NetworkSyncObject.h"
#include "network/tests/SpawnMatch.h"

namespace game {
namespace {

using namespace game::testing;

// Tests DayNightCycle in two settings. Solo gives a test one runtime with a sun and a cycle; the
// test sets the cycle's fields, steps the runtime by fixed frame times, then reads Timer and fade
// back, or the light and render settings derived from them. The last test runs a host with clients
// instead, each with its own cycle, and compares their Timers. Fields such as the starting Timer
// must be set before the first step, because the expected values count from there.
const eng::Color kBlack{0, 0, 0, 1}, kWhite{1, 1, 1, 1};

// Member order matters: scope is built on rt, so rt must be declared first, and it is then
// destroyed last. The cycle and sun pointers belong to objects in rt and must not outlive it.
struct Solo {
  eng::Runtime rt;
  eng::Runtime::Scope scope{rt};
  DayNightCycle* cycle;
  eng::Light* sun;
  Solo() : rt(Options()) {
    RegisterAll();
    sun = rt.CreateObject("Sun")->AddComponent<eng::Light>();
    cycle = rt.CreateObject("Day Night")->AddComponent<DayNightCycle>();
    cycle->DirectionLight = sun;
  }
  static eng::RuntimeOptions Options() {
    eng::RuntimeOptions o;
    o.dataDir = VK_DATA_DIR;
    o.echoLevel = eng::LogLevel::Off;
    return o;
  }
  // Frames from time 0 up to and including `seconds`.
  void Run(float seconds, float dt = 0.02f) {
    // Rounds rather than truncates, since a quotient just under a whole number would lose a frame.
    // The loop includes n because the first frame is at time 0: 1 s at 0.02 makes 51 steps.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / dt)); i <= n; ++i) rt.Step(dt);
  }
};

TEST(DayNight, RampsAreSampledLikeAPictureRowWithItsEndsHeld) {
  // Each colour sits at the middle of its share of the row, so two colours lie at 0.25 and 0.75.
  // Between them the grey is (u - 0.25) / 0.5: u = 0.625 gives 0.75. Outside them the nearer end
  // holds, even for u = -3.
  const std::vector<eng::Color> ramp{kBlack, kWhite};
  struct Case {
    float u, grey;
  } cases[] = {{0.0f, 0.0f}, {0.25f, 0.0f}, {0.5f, 0.5f}, {0.625f, 0.75f}, {0.75f, 1.0f}, {1.0f, 1.0f}, {-3.0f, 0.0f}};
  for (const Case& c : cases) {
    const eng::Color got = SampleRamp(ramp, c.u);
    EXPECT_NEAR(got.r, c.grey, 1e-5f) << c.u;
    EXPECT_NEAR(got.b, c.grey, 1e-5f) << c.u;
  }
  EXPECT_EQ(SampleRamp({kWhite}, 0.3f), kWhite);
  EXPECT_EQ(SampleRamp({}, 0.3f), eng::Color{});
}

TEST(DayNight, SteppedAndContinuousClocksUnderTheSteppedClock) {
  struct Case {
    bool stepped;
    float timePerDay, maxFade, start, seconds;
    float fade, timer, tolerance;  // fade < 0: not looked at
  } cases[] = {
      // Continuous: a day of TimePerDay seconds, back to 0 once past 1.
      {false, 2, 20, 0.0f, 1.0f, -1, 0.5f, 0.015f},
      {false, 4, 20, 0.0f, 1.0f, -1, 0.25f, 0.008f},
      {false, 2, 20, 0.5f, 1.1f, -1, 0.04f, 0.015f},
      // Stepped, 2 s and 20 steps: +0.05 every 0.1 s; the timer, a tenth of the way closer each of
      // the five frames of a step, settles 0.07 to 0.12 behind.
      {true, 2, 20, 0.0f, 1.0f, 0.5f, 0.4f, 0.03f},
      {true, 2, 10, 0.0f, 1.0f, 0.5f, 0.35f, 0.06f},
      {true, 2, 20, 0.5f, 0.5f, 0.75f, 0.65f, 0.03f},
      // Past the end both start again from 0 (the fourth step passes 1).
      {true, 2, 20, 0.82f, 0.45f, 0.0f, 0.0f, 1e-6f},
  };
  // The last case steps through 0.87, 0.92 and 0.97, then passes 1 at 0.4 s and restarts. The run
  // ends before the next step at 0.5 s, so both values are still exactly 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stepped ? "stepped " : "continuous ") + std::to_string(c.timePerDay) + "/" +
                 std::to_string(c.maxFade) + " from " + std::to_string(c.start) + " for " + std::to_string(c.seconds));
    Solo s;
    s.cycle->FadeOnTime = c.stepped;
    s.cycle->TimePerDay = c.timePerDay;
    s.cycle->MaxFade = c.maxFade;
    // Only Timer gets the start value. The case from 0.5 expects a fade of 0.5 + 5 * 0.05 = 0.75,
    // so fade must take its start from Timer.
    s.cycle->Timer = c.start;
    s.Run(c.seconds);
    if (c.fade >= 0) EXPECT_NEAR(s.cycle->fade, c.fade, 1e-5f);
    EXPECT_NEAR(s.cycle->Timer, c.timer, c.tolerance);
  }
}

TEST(DayNight, SteppedTimerTrailsItsTargetByATenthOfTheGapEachFrame) {
  Solo s;
  s.cycle->TimePerDay = 2;
  s.cycle->MaxFade = 20;
  s.Run(0.1f);  // the first step, at 0.1 s
  const float fade = s.cycle->fade;
  EXPECT_NEAR(fade, 0.05f, 1e-6f);
  // Four frames reach 0.18 s. A fifth would land on the next step at 0.2 s and change fade.
  for (int frame = 0; frame < 4; ++frame) {
    const float before = s.cycle->Timer;
    s.rt.Step(0.02f);
    ASSERT_EQ(s.cycle->fade, fade) << "no new step within 0.1 s";
    // With a fade of 0.05, a Timer of 0.01 would move to 0.014. Closing a tenth of the gap never
    // closes it fully, hence the strict comparison below.
    EXPECT_NEAR(s.cycle->Timer, before + (fade - before) / 10.0f, 1e-6f);
    EXPECT_LT(s.cycle->Timer, fade);
  }
}

TEST(DayNight, ADayOrAStepCountOfZeroStopsTheClockInsteadOfDividing) {
  struct Case {
    bool stepped;
    float timePerDay, maxFade;
    bool runs;
  } cases[] = {
      {true, 0, 20, false}, {true, 2, 0, false}, {false, 0, 20, false}, {true, -2, 20, false},
      {false, 2, 0, true},  // continuous mode takes no steps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stepped) + " " + std::to_string(c.timePerDay) + " " + std::to_string(c.maxFade));
    Solo s;
    s.cycle->FadeOnTime = c.stepped;
    s.cycle->TimePerDay = c.timePerDay;
    s.cycle->MaxFade = c.maxFade;
    s.cycle->Timer = 0.3f;
    // Two different colours make the tint depend on Timer: the standing 0.3 gives a grey of (0.3 -
    // 0.25) / 0.5 = 0.1.
    s.cycle->SkyColors = {kBlack, kWhite};
    s.Run(1.0f);
    EXPECT_TRUE(std::isfinite(s.cycle->Timer) && std::isfinite(s.cycle->fade));
    if (c.runs) {
      EXPECT_GT(s.cycle->Timer, 0.5f);
    } else {
      EXPECT_EQ(s.cycle->Timer, 0.3f);
      // The message appears once for the whole run of 51 frames, not once a frame.
      EXPECT_EQ(s.rt.log().Count("the clock stands"), 1);
    }
    // The look still follows the (standing) time of day.
    EXPECT_EQ(eng::RenderWorld::Of(s.rt).settings.SkyTint, SampleRamp(s.cycle->SkyColors, s.cycle->Timer));
  }
}

TEST(DayNight, TheTimeOfDayTurnsTheSunAndColoursTheSkyFogAmbientAndSun) {
  Solo s;
  // Freeze keeps the step from advancing the Timer set by hand, so the look can be compared
  // exactly with a ramp sampled at that same time.
  s.cycle->Freeze = true;
  s.cycle->LightRotation = true;
  s.cycle->SkyColors = {kWhite, kBlack};
  s.cycle->AmbientColor = {kBlack, kWhite};
  s.cycle->LightColor = {kWhite, kWhite, kBlack, kBlack};
  struct Case {
    float timer;
    glm::vec3 sunTravels;
  } cases[] = {{0.0f, {0, 0, 1}}, {0.25f, {0, -1, 0}}, {0.5f, {0, 0, -1}}, {0.75f, {0, 1, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timer);
    s.cycle->Timer = c.timer;
    s.rt.Step(0.02f);
    EXPECT_NEAR(glm::distance(s.sun->direction(), c.sunTravels), 0.0f, 1e-4f);
    const eng::RenderSettings& look = eng::RenderWorld::Of(s.rt).settings;
    EXPECT_EQ(look.SkyTint, SampleRamp(s.cycle->SkyColors, c.timer));
    EXPECT_EQ(look.FogColor, look.SkyTint);
    EXPECT_EQ(look.AmbientLight, SampleRamp(s.cycle->AmbientColor, c.timer));
    EXPECT_EQ(s.sun->LightColor, SampleRamp(s.cycle->LightColor, c.timer));
  }
  // Timer is still 0.75 from the last case. That is the centre of the sky ramp's second colour,
  // and halfway between the third and fourth light colours, which are both black.
  EXPECT_EQ(eng::RenderWorld::Of(s.rt).settings.SkyTint, kBlack) << "night: the sky ramp's dark end";
  EXPECT_EQ(s.sun->LightColor, kBlack);
}

TEST(DayNight, EveryDeviceShowsTheHostsTimeOfDayAndALateJoinerGetsIt) {
  MatchSetup setup;
  WorldExtras addToWorld = [](eng::Runtime& rt, int device) {
    auto* cycle = rt.CreateObject("Day Night")->AddComponent<DayNightCycle>();
    cycle->FadeOnTime = false;
    cycle->TimePerDay = 10;
    cycle->Timer = device == 0 ? 0.1f : 0.6f;  // each device's own start, far from the host's
  };
  auto match = MakeMatch(setup, addToWorld);
  ASSERT_TRUE(match->StartHost());
  ASSERT_TRUE(match->StartClient(1));
  auto timer = [&](int device) { return match->device(device).FindObjectOfType<DayNightCycle>()->Timer; };
  ASSERT_TRUE(match->StepUntil([&] { return NetworkObject(match->device(1)) != nullptr; }));
  match->StepFrames(100);  // 2 s of day on the host
  const float perFrame = 0.02f / 10.0f;
  // Allows three frames of lag, 0.006 of a day, far less than the 0.5 between the two starting
  // times.
  EXPECT_NEAR(timer(1), timer(0), 3 * perFrame);
  EXPECT_GT(timer(0), 0.25f);
  EXPECT_GT(timer(2), 0.7f) << "not joined yet: its own clock";

  ASSERT_TRUE(match->StartClient(2));
  ASSERT_TRUE(match->StepUntil([&] { return match->AllReady() && NetworkObject(match->device(2)); }));
  match->StepFrames(2);
  for (int i = 1; i < match->deviceCount(); ++i) EXPECT_NEAR(timer(i), timer(0), 3 * perFrame) << i;
  // This device's own clock was already past 0.7, so a value below 0.6 next to the host's shows
  // that joining replaced it.
  EXPECT_LT(timer(2), 0.6f);
  EXPECT_EQ(eng::RenderWorld::Of(match->device(2)).settings.SkyTint, eng::RenderWorld::Of(match->device(0)).settings.SkyTint)
      << "no ramps here: both keep the default sky";
}

}  // namespace
}  // namespace game
