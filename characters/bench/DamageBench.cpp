// 1000 hits a frame spread over 100 damageable objects on a host, against a bare loop of the same
// arithmetic over plain bytes, both timed in each iteration. The counter "ratio" is the damage model's
// time over the bare loop's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "characters/tests/DamageMatch.h"

namespace {

using namespace game::testing;
using Clock = std::chrono::steady_clock;

constexpr int kObjects = 100;
// With 100 objects, 1000 hits give each one ten hits a frame.
constexpr int kHits = 1000;

// Applies the rules by hand: team 0 hurts everyone, a target's own team is skipped, and so is a
// target at 0. With every target on team 1, 333 of the 1000 hits are skipped.
void BareHits(std::vector<uint8_t>& hp, const std::vector<uint8_t>& team) {
  for (int i = 0; i < kHits; ++i) {
    const size_t k = static_cast<size_t>(i % kObjects);
    const uint8_t attackerTeam = static_cast<uint8_t>(i % 3);
    if (attackerTeam != 0 && attackerTeam == team[k]) continue;
    if (hp[k] == 0) continue;
    hp[k] = static_cast<uint8_t>(hp[k] - 1);
    // Refilling below 10 keeps targets from reaching 0, where later hits would only time the early
    // exit. From 250 it takes 241 landed hits.
    if (hp[k] < 10) hp[k] = 250;
    benchmark::DoNotOptimize(hp[k]);
  }
}

void ModelHits(std::vector<game::DamageManager*>& targets) {
  for (int i = 0; i < kHits; ++i) {
    game::DamageManager& m = *targets[static_cast<size_t>(i % kObjects)];
    // Uses the same target order, damage of 1 and team cycle as BareHits; they must stay matched
    // for the ratio to mean anything.
    m.ApplyDamage(1, {1, 0, 0}, 2, static_cast<uint8_t>(i % 3));
    if (m.HP.Get() < 10) m.HP = 250;
  }
}

void BM_HitsPerFrame(benchmark::State& state) {
  DamageMatch match(false);
  std::vector<game::DamageManager*> targets;
  for (int i = 0; i < kObjects; ++i) {
    game::DamageManager& m = match.SpawnCrate({static_cast<float>(i) * 2.0f, 0, 0});
    m.HP = 250;
    m.Team = 1;
    // With no pain clips set, hits have none to play.
    m.SoundPain.clear();
    targets.push_back(&m);
  }
  std::vector<uint8_t> hp(kObjects, 250), team(kObjects, 1);
  double model = 0.0, bare = 0.0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    ModelHits(targets);
    // One reading ends the model's span and starts the bare loop's.
    const auto t1 = Clock::now();
    BareHits(hp, team);
    const auto t2 = Clock::now();
    model += std::chrono::duration<double>(t1 - t0).count();
    bare += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio"] = bare > 0.0 ? model / bare : 0.0;
  state.counters["model_us_per_frame"] = 1e6 * model / static_cast<double>(state.iterations());
  state.counters["bare_us_per_frame"] = 1e6 * bare / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HitsPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
