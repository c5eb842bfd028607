#pragma once
// The executable's unattended modes: a bot playing this device's player (`--bot`), bot players
// started as their own processes beside a host (`--bots N`), a spoiled network between them
// (`--net-loss` and friends) and a run report for long runs (`--report FILE`).
#include <sys/types.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "characters/PlayerBot.h"
#include "engine/net/LossyTransport.h"
#include "engine/runtime/Runtime.h"

namespace app {

// Puts a lossy wrapper around the device's ENet transport when `loss` asks for anything.
void UseLossyNetwork(eng::Runtime& rt, const eng::net::LossSettings& loss);

// Starts `count` bot processes of this executable joining 127.0.0.1:port, each with its own user
// folder under `userDir`, seed `seed + i` and the given extra arguments. On a spoiled network
// (`netSeed` non-zero) bot i loses its own datagrams: `--net-seed netSeed * 100 + i`, as the soak
// script seeds its bots. They are stopped (SIGTERM, then waited for) by StopBots.
std::vector<pid_t> StartBots(const std::string& exe, int count, int port, const std::string& userDir, uint64_t seed,
                             const std::vector<std::string>& extra, uint64_t netSeed = 0);
void StopBots(std::vector<pid_t>& bots);

// Every `everySeconds` of the wall clock (at its multiples, so all processes of a run write
// together) appends one JSON line: the wall time, the frame, the memory in use, the traffic, the
// dropped input, the bot's counts, each player body's place and the gun shots this device saw it
// fire, and a hash of every shared variable this device sees. The host's lines also give, for each
// variable, the report slot in which its hash last changed: it watches every frame, so a value that
// moved and came back between two lines is not mistaken for one that held still.
class RunReport {
 public:
  RunReport(const std::string& path, double everySeconds, std::string role);
  bool ok() const { return out_.good(); }
  void Frame(eng::Runtime& rt, const game::PlayerBot* bot);

 private:
  void Write(eng::Runtime& rt, const game::PlayerBot* bot, int64_t slot);
  void WatchChanges(eng::Runtime& rt, double slotNow);
  struct Watched {
    uint32_t hash = 0;
    double changedAt = 0.0;  // in report slots (wall seconds over `every_`)
    uint64_t pass = 0;       // the last watch that saw it
  };
  uint64_t watchPass_ = 0;
  std::ofstream out_;
  std::map<std::pair<uint32_t, std::string>, Watched> watched_;
  double every_;
  std::string role_;
  int64_t lastSlot_ = -1;
  int64_t frame_ = 0;
};

// Resident memory of this process in kilobytes (0 when it cannot be read).
long ResidentKilobytes();

}  // namespace app
