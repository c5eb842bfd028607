// The cost of keeping AI bodies in step across a host and a client: 40 walking AI bodies, once with
// a player near every one of them (SendRate samples a second) and once with nobody near
// (FarSendRate). Each iteration runs one simulated second of both worlds. Counters:
//   far_over_near_messages  the far world's messages over the near world's (1/5 of the position
//                           samples, plus the traffic both share)
//   far_over_near_time      the far world's frame time over the near world's
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "characters/tests/CharacterMatch.h"

namespace {

using namespace game::testing;
using Clock = std::chrono::steady_clock;

constexpr int kBodies = 40;

struct World {
  std::unique_ptr<CharacterMatch> match = std::make_unique<CharacterMatch>();
  std::vector<game::HumanCharacter*> bodies;

  explicit World(bool seeAround) {
    for (int i = 0; i < kBodies; ++i) {
      game::HumanCharacter& ai = match->SpawnAI({static_cast<float>(i % 8) * 2.0f, 0.0f, static_cast<float>(i / 8) * 2.0f});
      ai.isSeeAround = seeAround;
      ai.isServerControl = true;
      bodies.push_back(&ai);
    }
  }
  // One simulated second; returns the seconds it took and adds the messages the host sent.
  double RunSecond(uint64_t& messages) {
    const uint64_t before = match->host->net->counters().messagesSent;
    const auto start = Clock::now();
    for (int frame = 0; frame < 50; ++frame) {
      const glm::vec3 dir = (frame / 25) % 2 ? glm::vec3(0, 0, 1) : glm::vec3(0, 0, -1);
      for (game::HumanCharacter* ai : bodies) ai->MoveTo(dir);
      match->Step();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    messages += match->host->net->counters().messagesSent - before;
    return seconds;
  }
};

void BM_AISyncFarVersusNear(benchmark::State& state) {
  World near(true), far(false);
  double nearTime = 0, farTime = 0;
  uint64_t nearMessages = 0, farMessages = 0;
  for (auto _ : state) {
    nearTime += near.RunSecond(nearMessages);
    farTime += far.RunSecond(farMessages);
  }
  state.counters["far_over_near_messages"] = nearMessages ? static_cast<double>(farMessages) / nearMessages : 0.0;
  state.counters["far_over_near_time"] = nearTime > 0 ? farTime / nearTime : 0.0;
  state.counters["near_messages_per_body_s"] = static_cast<double>(nearMessages) / kBodies / state.iterations();
  state.counters["far_messages_per_body_s"] = static_cast<double>(farMessages) / kBodies / state.iterations();
}
BENCHMARK(BM_AISyncFarVersusNear)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
