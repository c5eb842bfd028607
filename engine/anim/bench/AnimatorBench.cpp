// 2 000 animators walking (a looping clip with two footstep events and a trigger transition checked
// every frame) against a plain loop doing the same timer arithmetic on bare numbers. The ratio is what
// the state machine's generality costs per animator per frame.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimatorPlayback.h"

namespace {

constexpr int kAnimators = 2000;
constexpr float kFrame = 1.0f / 60.0f;

std::shared_ptr<const eng::AnimatorController> Walker() {
  return eng::AnimatorController::FromJson(nlohmann::json::parse(R"({
    "parameters": [{"name": "Attacking", "type": "trigger"}, {"name": "Velocity", "type": "float"}],
    "default": "Walk",
    "states": [{"name": "Walk", "length": 0.8, "loop": true,
                "events": [{"time": 0.2, "function": "FootL"}, {"time": 0.6, "function": "FootR"}]},
               {"name": "Bite", "length": 0.5}],
    "transitions": [{"from": "Any", "to": "Bite", "conditions": [{"param": "Attacking"}]},
                    {"from": "Bite", "to": "Walk", "exitTime": 1, "duration": 0.1}]})"),
                                           "Walker", nullptr);
}

struct Animators {
  std::vector<eng::AnimatorPlayback> all;
  std::vector<eng::FiredEvent> fired;
  Animators() {
    auto c = Walker();
    all.reserve(kAnimators);
    for (int i = 0; i < kAnimators; ++i) all.emplace_back(c);
  }
  size_t Frame() {
    fired.clear();
    for (auto& a : all) a.Step(kFrame, fired);
    return fired.size();
  }
};

// The same clock work with nothing general about it: one looping timer and two event times each.
struct PlainTimers {
  std::vector<double> elapsed = std::vector<double>(kAnimators, 0.0);
  std::vector<unsigned char> attacking = std::vector<unsigned char>(kAnimators, 0);
  size_t Frame() {
    size_t events = 0;
    for (int i = 0; i < kAnimators; ++i) {
      if (attacking[i]) attacking[i] = 0;  // the trigger check
      const double before = elapsed[i];
      const double after = before + kFrame;
      elapsed[i] = after;
      const double pass = std::floor(before / 0.8) * 0.8;
      for (double t : {0.2, 0.6, 1.0, 1.4}) events += (pass + t > before && pass + t <= after) ? 1 : 0;
    }
    return events;
  }
};

void BM_Animators(benchmark::State& state) {
  Animators a;
  for (auto _ : state) benchmark::DoNotOptimize(a.Frame());
  state.SetItemsProcessed(state.iterations() * kAnimators);
}
BENCHMARK(BM_Animators);

void BM_PlainTimers(benchmark::State& state) {
  PlainTimers p;
  for (auto _ : state) benchmark::DoNotOptimize(p.Frame());
  state.SetItemsProcessed(state.iterations() * kAnimators);
}
BENCHMARK(BM_PlainTimers);

// Both in turn under the same conditions; animators_over_plain is the number to watch.
void BM_AnimatorsOverPlain(benchmark::State& state) {
  Animators a;
  PlainTimers p;
  using Clock = std::chrono::steady_clock;
  Clock::duration animTime{}, plainTime{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(a.Frame());
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(p.Frame());
    auto t2 = Clock::now();
    animTime += t1 - t0;
    plainTime += t2 - t1;
  }
  const double animUs = std::chrono::duration<double, std::micro>(animTime).count();
  const double plainUs = std::chrono::duration<double, std::micro>(plainTime).count();
  state.counters["animators_us_per_frame"] = benchmark::Counter(animUs, benchmark::Counter::kAvgIterations);
  state.counters["plain_us_per_frame"] = benchmark::Counter(plainUs, benchmark::Counter::kAvgIterations);
  state.counters["animators_over_plain"] = plainUs > 0 ? animUs / plainUs : 0.0;
}
BENCHMARK(BM_AnimatorsOverPlain);

}  // namespace

BENCHMARK_MAIN();
