// Frame time of the whole world "varnoketh" in the window on the software renderer, played alone
// with a body in it (town, forest, hills, zombies, animals, cars, the HUD), against an empty frame
// (clear and swap only) of the same front end in the same run. `ratio` is world frame / empty frame;
// `world_ms` includes the game's own step, as a player's frame does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "app/GameStart.h"
#include "app/GameTypes.h"
#include "characters/CharacterSystem.h"
#include "engine/render/Render.h"
#include "engine/runtime/Runtime.h"
#include "engine/window/Gl.h"
#include "engine/window/WindowModule.h"
#include "engine/window/tests/VirtualDisplay.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;

eng::WindowModule* Front(eng::Runtime& rt, std::string* error) {
  eng::FrontEndOptions options;
  options.window.width = 640;
  options.window.height = 360;
  options.window.vsync = false;
  return eng::WindowModule::Attach(rt, options, error);
}

// One frame as the game runs it: the step (which draws through the front end) and the swap.
double TimedFrame(eng::Runtime& rt) {
  const auto t0 = std::chrono::steady_clock::now();
  rt.Step(kFrame);
  glFinish();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_WorldFrameRatio(benchmark::State& state) {
  static std::unique_ptr<eng::VirtualDisplay> display =
      std::getenv("DISPLAY") ? nullptr : std::make_unique<eng::VirtualDisplay>(1024, 768);
  if (display && !display->ok()) {
    state.SkipWithError(display->why().c_str());
    return;
  }
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  app::RegisterGameTypes();
  app::RegisterStartTypes();
  eng::RuntimeOptions options;
  options.dataDir = VK_DATA_DIR;
  options.echoLevel = eng::LogLevel::Off;
  eng::Runtime world(options), empty(options);
  std::string error;
  app::AddModules(world, false);
  eng::WindowModule* worldFront = Front(world, &error);
  eng::WindowModule* emptyFront = worldFront ? Front(empty, &error) : nullptr;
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
  double emptyTime = 0, worldTime = 0;
  for (auto _ : state) {
    {
      eng::Runtime::Scope scope(empty);
      emptyFront->window().MakeCurrent();
      emptyTime += TimedFrame(empty);
    }
    eng::Runtime::Scope scope(world);
    worldFront->window().MakeCurrent();
    worldTime += TimedFrame(world);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["empty_ms"] = 1e3 * emptyTime / n;
  state.counters["world_ms"] = 1e3 * worldTime / n;
  state.counters["ratio"] = emptyTime > 0 ? worldTime / emptyTime : 0;
  state.counters["draw_calls"] = worldFront->lastDrawCalls();
  world.Shutdown();
  empty.Shutdown();
}

}  // namespace

BENCHMARK(BM_WorldFrameRatio)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK_MAIN();
