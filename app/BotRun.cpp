/*
 * Spoils a device's network, starts and reaps bot processes, and appends JSON report lines to a
 * file during unattended runs. RunReport is driven by one call to Frame per frame: under the host
 * role this first refreshes a table of when each shared variable last changed, and when the wall
 * clock enters a new slot, Write gathers one line from the network, the players and the bot. Slots
 * are counted from the clock's epoch, not from program start, so processes with the same interval
 * and clock number them alike and their lines can be matched.
 */
#include "app/BotRun.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "characters/CharacterSystem.h"
#include "engine/net/EnetTransport.h"
#include "engine/net/NetworkSystem.h"
#include "engine/net/StateDigest.h"

extern char** environ;

namespace app {

void UseLossyNetwork(eng::Runtime& rt, const eng::net::LossSettings& loss) {
  auto* net = rt.GetModule<eng::net::NetworkSystem>();
  if (!net || !loss.Any()) return;
  eng::Runtime* device = &rt;
  // The factory runs later than this call, so `loss` is captured by value, while the runtime is
  // captured by pointer and must still exist whenever a transport is made or logs.
  net->SetTransportFactory([device, loss] {
    eng::net::TransportSettings s;
    s.log = [device](std::string_view line) { device->log().Warning("network transport: " + std::string(line)); };
    // The layer sends everything reliably, so loss is made where a network makes it: datagrams lost
    // on arrival, which ENet then resends. The wrapper adds the delay (and spoils unreliable sends).
    s.arrivalLoss = loss.loss;
    s.arrivalLossSeed = loss.seed;
    eng::net::LossSettings wrapper = loss;
    // The rate already went to ENet's arrival side above; left here too, it would ask the wrapper
    // for the same loss again.
    wrapper.loss = 0.0;
    return std::make_unique<eng::net::LossyTransport>(std::make_unique<eng::net::EnetTransport>(s), wrapper);
  });
}

std::vector<pid_t> StartBots(const std::string& exe, int count, int port, const std::string& userDir, uint64_t seed,
                             const std::vector<std::string>& extra, uint64_t netSeed) {
  std::vector<pid_t> bots;
  for (int i = 0; i < count; ++i) {
    const std::string folder = userDir + "/bot-" + std::to_string(i + 1);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // `i` counts from 0 but names and seeds from 1: with seed 10, bot-1 gets 11 and bot-2 gets 12.
    std::vector<std::string> args = {exe,          "--headless", "--bot", "--join", "127.0.0.1:" + std::to_string(port),
                                     "--user-dir", folder,       "--bot-seed", std::to_string(seed + 1 + i)};
    args.insert(args.end(), extra.begin(), extra.end());
    // With netSeed 7 the bots get 701, 702 and so on; the ranges of neighbouring seeds stay apart
    // up to 100 bots.
    if (netSeed != 0) args.insert(args.end(), {"--net-seed", std::to_string(netSeed * 100 + 1 + i)});
    std::vector<char*> argv;
    // argv points into the strings of `args`, so `args` must not change from here until the spawn;
    // the null entry ends the list.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // A bot that fails to spawn is skipped, so the result can hold fewer than `count` ids.
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) == 0) bots.push_back(pid);
  }
  return bots;
}

void StopBots(std::vector<pid_t>& bots) {
  // All are signalled before any is waited for, so they shut down side by side; the waits then
  // block until each has exited and leave no zombies.
  for (pid_t pid : bots) kill(pid, SIGTERM);
  for (pid_t pid : bots) {
    int status = 0;
    waitpid(pid, &status, 0);
  }
  bots.clear();
}

long ResidentKilobytes() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  long pages = 0, resident = 0;
  const int n = std::fscanf(f, "%ld %ld", &pages, &resident);
  std::fclose(f);
  // The second field of statm counts resident pages: 2500 pages of 4096 bytes give 2500 * 4 =
  // 10000 kB.
  return n == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

RunReport::RunReport(const std::string& path, double everySeconds, std::string role)
    : out_(path, std::ios::app), every_(everySeconds > 0.0 ? everySeconds : 5.0), role_(std::move(role)) {}

void RunReport::Frame(eng::Runtime& rt, const game::PlayerBot* bot) {
  ++frame_;
  const double wall = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  if (role_ == "host") WatchChanges(rt, wall / every_);
  // With a 5 second interval, 1003.2 falls in slot 200 and 1005.0 opens slot 201.
  const auto slot = static_cast<int64_t>(wall / every_);
  if (slot == lastSlot_) return;
  // The slot the run starts in is only noted, so the first line comes at the next boundary. A
  // stall across several slots yields one line, for the latest.
  const bool first = lastSlot_ < 0;
  lastSlot_ = slot;
  if (!first) Write(rt, bot, slot);
}

void RunReport::WatchChanges(eng::Runtime& rt, double slotNow) {
  auto* net = rt.GetModule<eng::net::NetworkSystem>();
  if (!net || !net->active()) return;
  ++watchPass_;
  for (eng::net::VariableDigest& d : eng::net::DigestSharedState(*net)) {
    // A variable seen for the first time counts as changed now. The name is moved into the key, so
    // `d.name` must not be read after this.
    auto [it, added] = watched_.try_emplace({d.netId, std::move(d.name)}, Watched{d.hash, slotNow, watchPass_});
    // Compared before the stored hash is overwritten below, or no change would ever be noticed.
    if (!added && it->second.hash != d.hash) it->second.changedAt = slotNow;
    it->second.hash = d.hash;
    it->second.pass = watchPass_;
  }
  std::erase_if(watched_, [this](const auto& entry) { return entry.second.pass != watchPass_; });  // gone objects
}

void RunReport::Write(eng::Runtime& rt, const game::PlayerBot* bot, int64_t slot) {
  nlohmann::json line;
  line["role"] = role_;
  line["pid"] = static_cast<long>(getpid());
  line["slot"] = slot;
  line["frame"] = frame_;
  line["gameTime"] = rt.time().time;
  line["rssKb"] = ResidentKilobytes();
  if (auto* net = rt.GetModule<eng::net::NetworkSystem>()) {
    const eng::net::TransportStats s = net->Stats();
    line["bytesSent"] = s.bytesSent;
    line["bytesReceived"] = s.bytesReceived;
    // The server's own connection is taken off its list, so two guests give 2; a client reports 1
    // while active, else 0.
    line["connections"] = net->isServer() ? static_cast<int>(net->Connections().size()) - 1 : (net->active() ? 1 : 0);
    line["dropped"] = net->counters().TotalDropped();
    line["refusedRequests"] = net->counters().refusedRequests;
    line["lost"] = s.faultDatagramsDropped;
    line["strangersDropped"] = s.strangerDatagramsDropped;
    if (auto* lossy = dynamic_cast<eng::net::LossyTransport*>(net->transport())) {
      line["delayed"] = lossy->Losses().delayed;
      line["reordered"] = lossy->Losses().reordered;
    }
    nlohmann::json state = nlohmann::json::array();
    for (const eng::net::VariableDigest& d : eng::net::DigestSharedState(*net)) {
      const auto seen = watched_.find({d.netId, d.name});
      // Only the host role fills `watched_`, so other devices write entries of three values; the
      // host adds a fourth, where a change at 200.64 is written as slot 200.
      if (seen != watched_.end() && seen->second.hash == d.hash) {
        state.push_back({d.netId, d.name, d.hash, static_cast<int64_t>(std::floor(seen->second.changedAt))});
      } else {
        state.push_back({d.netId, d.name, d.hash});
      }
    }
    line["state"] = std::move(state);
  }
  // Every player body this device shows: where it stands and the shots it was seen to fire.
  nlohmann::json players = nlohmann::json::array();
  for (game::CharacterSystem* c : rt.FindObjectsOfType<game::CharacterSystem>()) {
    if (c->NetID.Get() == -1 || c->UserName.Get().empty()) continue;
    const glm::vec3 at = c->transform().position();
    players.push_back({{"name", c->UserName.Get()}, {"connection", c->NetID.Get()}, {"mine", c->IsMine},
                       {"at", {at.x, at.y, at.z}}, {"shots", c->ShotsSeen}});
  }
  line["players"] = std::move(players);
  if (bot) {
    const game::PlayerBot::Counts& c = bot->counts();
    line["bot"] = {{"pickups", c.pickups}, {"shots", c.shots}, {"meals", c.meals},
                   {"deaths", c.deaths},   {"respawns", c.respawns}, {"wanders", c.wanders}};
  }
  out_ << line.dump() << "\n";
  // Flushed per line, so what was reported survives if the process is killed later.
  out_.flush();
}

}  // namespace app
