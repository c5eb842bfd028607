// A dedicated host's frame (`varnoketh --headless --host`) in the whole world "varnoketh" with four
// bot players joined over ENet on loopback (each as `--headless --bot --join` makes it, stepped in
// turn in this process), against the libraries underneath doing the same world's work raw: Bullet
// stepping a copy of the host's colliders, bodies and cars with the same fixed step, and Detour's
// crowd moving an agent for each of the host's zombies and animals on a mesh baked from the same
// ground. Only the host's step is timed. Counters:
//   ratio      the host frame's time over the raw Bullet step plus raw crowd update (goal 1.5)
//   host_ms    the host's frame; raw_ms the raw frame
//   the raw world's contents (statics, movers, bodies, vehicles, agents) and the bots' players on the host
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/GameStart.h"
#include "app/GameTypes.h"
#include "app/bench/RawWorldCopy.h"
#include "characters/CharacterSystem.h"
#include "characters/FPSController.h"
#include "characters/PlayerBot.h"
#include "engine/net/NetworkSystem.h"
#include "engine/physics/Navigation.h"
#include "engine/runtime/Runtime.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60.0f;  // the headless loop's stepped frame
constexpr int kBots = 4;
constexpr int kPort = 7861;
constexpr int kSettleFrames = 1800;  // 30 s: the bots are out, the spawners have filled up

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// One device as the executable makes it headless, with its own user folder.
struct Device {
  std::unique_ptr<eng::Runtime> rt;
  std::unique_ptr<game::PlayerBot> bot;

  bool Start(const std::string& folder, const app::LaunchPlan& plan, std::string* error) {
    std::filesystem::create_directories(folder);
    eng::RuntimeOptions options;
    options.dataDir = VK_DATA_DIR;
    options.storePath = folder + "/store.db";
    options.version = app::kGameVersion;
    options.echoLevel = std::getenv("VK_BENCH_LOG") ? eng::LogLevel::Info : eng::LogLevel::Off;
    options.drawsPicture = app::DrawsPicture(true, plan);  // as the executable sets it
    rt = std::make_unique<eng::Runtime>(options);
    app::AddModules(*rt, true);
    eng::Runtime::Scope scope(*rt);
    if (!rt->scenes().LoadSceneNow(rt->scenes().SceneNameAt(1), error)) return false;
    rt->Step(kFrame);
    return app::StartPlannedGame(*rt, plan, error);
  }
  void Frame() {
    eng::Runtime::Scope scope(*rt);
    if (bot) bot->Think(*rt);
    rt->Step(kFrame);
  }
};

// The bots' player bodies in the host's world (the bots own them; the host's own body, if any, is mine).
int PlayersOnHost(eng::Runtime& rt) {
  int n = 0;
  for (game::FPSController* player : rt.FindObjectsOfType<game::FPSController>()) {
    const auto* body = player->gameObject().GetComponent<game::CharacterSystem>();
    n += body && !body->IsMine ? 1 : 0;
  }
  return n;
}

struct HostedWorld {
  std::filesystem::path folder;
  Device host;
  std::vector<Device> bots;

  HostedWorld() {
    folder = std::filesystem::temp_directory_path() / ("varnoketh-hostbench-" + std::to_string(::getpid()));
  }
  ~HostedWorld() {
    for (Device& b : bots) b.rt->Shutdown();
    if (host.rt) host.rt->Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  bool Start(std::string* error) {
    app::LaunchPlan hosting;
    hosting.kind = app::LaunchKind::Host;
    hosting.world = "varnoketh";
    hosting.port = kPort;
    hosting.maxPlayers = kBots + 1;
    if (!host.Start((folder / "host").string(), hosting, error)) return false;
    host.Frame();
    for (int i = 0; i < kBots; ++i) {
      app::LaunchPlan joining;
      joining.kind = app::LaunchKind::Join;
      joining.address = "127.0.0.1";
      joining.port = kPort;
      const uint64_t seed = 2 + static_cast<uint64_t>(i);  // as `--bots` seeds them
      joining.characterName = "Bot " + std::to_string(seed);
      Device& d = bots.emplace_back();
      d.bot = std::make_unique<game::PlayerBot>(seed);
      if (!d.Start((folder / ("bot-" + std::to_string(i + 1))).string(), joining, error)) return false;
    }
    for (int f = 0; f < 1200 && PlayersOnHost(*host.rt) < kBots; ++f) Frame();
    if (PlayersOnHost(*host.rt) < kBots) {
      *error = "only " + std::to_string(PlayersOnHost(*host.rt)) + " bots came into the host's world";
      return false;
    }
    for (int f = 0; f < kSettleFrames; ++f) Frame();
    if (!host.rt->GetModule<eng::Navigation>()->HasNavMesh()) {
      *error = "the host has no navigation mesh";
      return false;
    }
    return true;
  }
  // Out of line so a profile can tell the host's frame from the bots'.
  [[gnu::noinline]] void HostFrame() { host.Frame(); }
  // Every device's frame; returns the host's share.
  double Frame() {
    const auto t0 = Clock::now();
    HostFrame();
    const double hostTime = Seconds(t0, Clock::now());
    for (Device& b : bots) b.Frame();
    return hostTime;
  }
};

void BM_HostFrameWithFourBots(benchmark::State& state) {
  app::RegisterGameTypes();
  app::RegisterStartTypes();
  HostedWorld world;
  std::string error;
  if (!world.Start(&error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  app::bench::RawWorldCopy raw;
  if (!raw.Build(*world.host.rt, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  const float fixedDt = world.host.rt->time().fixedDeltaTime;
  raw.Step(kFrame, fixedDt);
  double ours = 0, base = 0;
  for (auto _ : state) {
    ours += world.Frame();
    const auto t0 = Clock::now();
    raw.FollowGoals();
    raw.Step(kFrame, fixedDt);
    base += Seconds(t0, Clock::now());
  }
  const double n = static_cast<double>(state.iterations());
  const app::bench::RawWorldCopy::Counts& c = raw.counts();
  state.counters["host_ms"] = 1e3 * ours / n;
  state.counters["raw_ms"] = 1e3 * base / n;
  state.counters["ratio"] = base > 0 ? ours / base : 0.0;
  state.counters["statics"] = c.statics;
  state.counters["movers"] = c.movers;
  state.counters["bodies"] = c.bodies;
  state.counters["vehicles"] = c.vehicles;
  state.counters["agents"] = c.agents;
  state.counters["host_agents"] = static_cast<double>(world.host.rt->GetModule<eng::Navigation>()->AgentCount());
  state.counters["players"] = PlayersOnHost(*world.host.rt);
}
BENCHMARK(BM_HostFrameWithFourBots)->Unit(benchmark::kMillisecond)->Iterations(1200);

}  // namespace

BENCHMARK_MAIN();
