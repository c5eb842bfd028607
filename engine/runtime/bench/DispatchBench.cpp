// Per-frame dispatch over 10 000 objects with 3 components each, against a plain loop of virtual
// calls over the same components. The ratio counter is the figure to watch (goal: at most 2).
#include <benchmark/benchmark.h>

#include "engine/runtime/Runtime.h"

using namespace eng;

namespace {

constexpr int kObjects = 10000;

class Spinner : public Behaviour {
 public:
  VK_COMPONENT(Spinner)
  float angle = 0;
  void Update() override { angle += 0.5f; }
};
class Counter : public Behaviour {
 public:
  VK_COMPONENT(Counter)
  int n = 0;
  void Update() override { ++n; }
};
class Mover : public Behaviour {
 public:
  VK_COMPONENT(Mover)
  float x = 0;
  void Update() override { x += 0.01f; }
};

struct World {
  Runtime rt{[] {
    RuntimeOptions o;
    o.echoLevel = LogLevel::Off;
    return o;
  }()};
  std::vector<Behaviour*> all;
  World() {
    for (int i = 0; i < kObjects; ++i) {
      GameObject* obj = rt.CreateObject("o");
      all.push_back(obj->AddComponent<Spinner>());
      all.push_back(obj->AddComponent<Counter>());
      all.push_back(obj->AddComponent<Mover>());
    }
    rt.Step(0.0f);  // everything started
  }
};


void BM_PlainVirtualLoop(benchmark::State& state) {
  World w;
  for (auto _ : state) {
    for (Behaviour* b : w.all) b->Update();
    benchmark::ClobberMemory();
  }
}

void BM_RuntimeFrame(benchmark::State& state) {
  World w;
  for (auto _ : state) {
    w.rt.Step(0.0f);
    benchmark::ClobberMemory();
  }
}

// Both loops measured here, side by side, so the ratio comes from one run on one machine.
void BM_DispatchRatio(benchmark::State& state) {
  World w;
  double plain = 0, frame = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (Behaviour* b : w.all) b->Update();
    benchmark::ClobberMemory();
    auto t1 = std::chrono::steady_clock::now();
    w.rt.Step(0.0f);
    benchmark::ClobberMemory();
    auto t2 = std::chrono::steady_clock::now();
    plain += std::chrono::duration<double>(t1 - t0).count();
    frame += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["plain_us"] = 1e6 * plain / static_cast<double>(state.iterations());
  state.counters["frame_us"] = 1e6 * frame / static_cast<double>(state.iterations());
  state.counters["ratio"] = plain > 0 ? frame / plain : 0;
}

}  // namespace

BENCHMARK(BM_PlainVirtualLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RuntimeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DispatchRatio)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
