// Frame time of the whole world "varnoketh" in the window on the software renderer, played alone
// with a body in it (town, forest, hills, zombies, animals, cars, the HUD), against an empty frame
// (clear and swap only) of the same front end in the same run. `ratio` is world frame / empty frame;
// `world_ms` includes the game's own step, as a player's frame does.
#include <benchmark/benchmark.h>

#include "app/GameStart.h"
#include "app/GameTypes.h"
#include "characters/CharacterSystem.h"
#include "engine/render/Render.h"
#include "engine/runtime/Runtime.h"
#include "engine/window/Gl.h"
#include "engine/window/WindowModule.h"
#include "engine/window/bench/FrameTiming.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;

// One frame as the game runs it: the step (which draws through the front end) and the swap, on the
// device's own window.
double TimedFrame(eng::Runtime& rt, eng::WindowModule& front) {
  eng::Runtime::Scope scope(rt);
  front.window().MakeCurrent();
  return eng::bench::Timed([&] {
    rt.Step(kFrame);
    glFinish();
  });
}

void BM_WorldFrameRatio(benchmark::State& state) {
  if (!eng::bench::UseSoftwareDisplay(state)) return;
  app::RegisterGameTypes();
  app::RegisterStartTypes();
  eng::RuntimeOptions options;
  options.dataDir = VK_DATA_DIR;
  options.echoLevel = eng::LogLevel::Off;
  eng::Runtime world(options), empty(options);
  std::string error;
  app::AddModules(world, false);
  eng::WindowModule* worldFront = eng::bench::SmallWindow(world, &error);
  eng::WindowModule* emptyFront = worldFront ? eng::bench::SmallWindow(empty, &error) : nullptr;
  if (!emptyFront) {
    state.SkipWithError(error.c_str());
    return;
  }
  eng::GameObject* cam = empty.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<eng::Camera>();
  {
    eng::Runtime::Scope scope(world);
    app::LaunchPlan plan;
    plan.kind = app::LaunchKind::Single;
    plan.world = "varnoketh";
    if (!world.scenes().LoadSceneNow("mainmenu", &error) || !app::StartPlannedGame(world, plan, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    // Until the body stands in the world and the navigation is baked.
    for (int i = 0; i < 300; ++i) world.Step(kFrame);
    if (world.FindObjectsOfType<game::CharacterSystem>().empty()) {
      state.SkipWithError("no body came into the world");
      return;
    }
  }
  eng::bench::TimeAgainstEmptyFrame(state, "world", [&] { return TimedFrame(empty, *emptyFront); },
                                    [&] { return TimedFrame(world, *worldFront); });
  state.counters["draw_calls"] = worldFront->lastDrawCalls();
  world.Shutdown();
  empty.Shutdown();
}

}  // namespace

BENCHMARK(BM_WorldFrameRatio)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK_MAIN();
