// Frame time of the demo scene (ground, houses, trees, zombies, items, cars under fog) against an
// empty frame (clear and swap only), both drawn by the same front end in the same run. The
// `ratio` counter is demo frame time / empty frame time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "engine/render/Render.h"
#include "engine/runtime/Runtime.h"
#include "engine/window/Gl.h"
#include "engine/window/WindowModule.h"
#include "engine/window/bench/FrameTiming.h"

using namespace eng;

namespace {

void AddBox(Runtime& rt, const char* name, MeshKind mesh, glm::vec3 at, glm::vec3 scale, Color color) {
  GameObject* obj = rt.CreateObject(name);
  obj->transform().SetPosition(at);
  obj->transform().SetLocalScale(scale);
  auto* r = obj->AddComponent<MeshRenderer>();
  r->Mesh = mesh;
  r->MaterialColor = color;
}

// The demo scene, built in code so the benchmark measures drawing and not loading.
void BuildDemoScene(Runtime& rt) {
  GameObject* cam = rt.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->transform().SetPosition({0, 1.7f, -20});
  cam->transform().SetEulerAngles({8, 0, 0});
  cam->AddComponent<Camera>();
  GameObject* sun = rt.CreateObject("Sun");
  sun->transform().SetEulerAngles({50, -30, 0});
  sun->AddComponent<Light>();
  RenderWorld::Of(rt).settings.Fog = true;
  RenderWorld::Of(rt).settings.FogDensity = 0.012f;

  GameObject* ground = rt.CreateObject("Ground");
  ground->transform().SetPosition({-100, -0.6f, -100});
  auto* terrain = ground->AddComponent<MeshRenderer>();
  terrain->Mesh = MeshKind::HeightField;
  terrain->MaterialColor = Color{0.3f, 0.5f, 0.25f, 1};
  terrain->Terrain.Resolution = 129;
  terrain->Terrain.Size = {200, 1.2f, 200};
  for (int z = 0; z < 129; ++z) {
    for (int x = 0; x < 129; ++x) {
      terrain->Terrain.Heights.push_back(0.5f + 0.5f * std::sin(x * 0.15f) * std::cos(z * 0.11f));
    }
  }
  for (int i = 0; i < 12; ++i) {
    glm::vec3 at{-40.0f + (i % 6) * 16.0f, 2.5f, 10.0f + (i / 6) * 25.0f};
    AddBox(rt, "House", MeshKind::Cube, at, {8, 5, 8}, Color{0.7f, 0.6f, 0.5f, 1});
    AddBox(rt, "Roof", MeshKind::Cube, at + glm::vec3(0, 3, 0), {9, 1, 9}, Color{0.5f, 0.2f, 0.15f, 1});
  }
  for (int i = 0; i < 60; ++i) {
    glm::vec3 at{-60.0f + (i % 12) * 10.0f, 0, 60.0f + (i / 12) * 9.0f};
    AddBox(rt, "Trunk", MeshKind::Cylinder, at + glm::vec3(0, 1.5f, 0), {0.5f, 1.5f, 0.5f}, Color{0.4f, 0.25f, 0.1f, 1});
    AddBox(rt, "Leaves", MeshKind::Sphere, at + glm::vec3(0, 4, 0), {3.5f, 3.5f, 3.5f}, Color{0.15f, 0.45f, 0.15f, 1});
  }
  for (int i = 0; i < 30; ++i) {
    glm::vec3 at{-15.0f + (i % 10) * 3.0f, 1, -5.0f + (i / 10) * 4.0f};
    AddBox(rt, "Zombie", MeshKind::Capsule, at, {0.8f, 0.9f, 0.8f}, Color{0.35f, 0.55f, 0.35f, 1});
    AddBox(rt, "Item", MeshKind::Cube, at + glm::vec3(1, -0.8f, 0), {0.4f, 0.4f, 0.4f}, Color{0.9f, 0.8f, 0.1f, 1});
  }
  for (int i = 0; i < 6; ++i) {
    glm::vec3 at{-20.0f + i * 8.0f, 0.7f, 2};
    AddBox(rt, "Car", MeshKind::Cube, at, {2, 1, 4}, Color{0.2f, 0.3f, 0.8f, 1});
    AddBox(rt, "Cabin", MeshKind::Cube, at + glm::vec3(0, 0.9f, -0.3f), {1.8f, 0.8f, 2}, Color{0.6f, 0.7f, 0.9f, 1});
  }
  AddBox(rt, "Plaza", MeshKind::Plane, {0, 0.05f, 0}, {3, 1, 3}, Color{0.5f, 0.5f, 0.5f, 1});
}

// A frame drawn and finished: software GL works on threads, so wait for it before the clock stops.
double TimedFrame(WindowModule& front) {
  return bench::Timed([&] {
    front.DrawFrame();
    glFinish();
    front.window().Swap();
  });
}

void BM_DemoFrameRatio(benchmark::State& state) {
  if (!bench::UseSoftwareDisplay(state)) return;
  RegisterRenderTypes();
  Runtime empty, demo;
  GameObject* cam = empty.CreateObject("Main Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  BuildDemoScene(demo);
  std::string error;
  WindowModule* emptyFront = bench::SmallWindow(empty, &error);
  WindowModule* demoFront = emptyFront ? bench::SmallWindow(demo, &error) : nullptr;
  if (!demoFront) {
    state.SkipWithError(error.c_str());
    return;
  }
  TimedFrame(*emptyFront);  // the first frames build meshes and glyph atlases
  TimedFrame(*demoFront);
  // VK_BENCH_SHOT=FILE keeps a picture of the demo scene, to see what is being timed.
  if (const char* shot = std::getenv("VK_BENCH_SHOT")) {
    demoFront->RequestScreenshot(shot, 0.0);
    demo.Step(1.0f / 60.0f);
  }
  bench::TimeAgainstEmptyFrame(state, "demo", [&] { return TimedFrame(*emptyFront); },
                               [&] { return TimedFrame(*demoFront); });
  state.counters["draw_calls"] = demoFront->lastDrawCalls();
  demo.Shutdown();
  empty.Shutdown();
}

}  // namespace

BENCHMARK(BM_DemoFrameRatio)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
