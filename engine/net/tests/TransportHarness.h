#pragma once
// Shared test scaffolding: the same scenarios run over the in-memory network and over ENet on
// loopback. Every wait is a bounded loop of small steps.

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/EnetTransport.h"
#include "engine/net/MemoryTransport.h"

namespace eng::net::testing {

using Bytes = std::vector<uint8_t>;

struct Got {
  EventType type;
  PeerId peer;
  uint8_t channel;
  DisconnectReason reason;
  Bytes data;
};

// One transport plus everything it reported.
struct Side {
  std::unique_ptr<Transport> t;
  std::vector<Got> events;
  std::vector<std::string> log;
  bool polling = true;

  void Poll() {
    if (!polling) return;
    for (const Event& e : t->Poll()) {
      events.push_back({e.type, e.peer, e.channel, e.reason, Bytes(e.data.begin(), e.data.end())});
    }
  }
  int Count(EventType type) const {
    int n = 0;
    for (const Got& g : events) n += g.type == type ? 1 : 0;
    return n;
  }
  const Got* First(EventType type) const {
    for (const Got& g : events) {
      if (g.type == type) return &g;
    }
    return nullptr;
  }
  std::vector<Got> Received() const {
    std::vector<Got> out;
    for (const Got& g : events) {
      if (g.type == EventType::Received) out.push_back(g);
    }
    return out;
  }
  bool Logged(const std::string& needle) const {
    for (const std::string& line : log) {
      if (line.find(needle) != std::string::npos) return true;
    }
    return false;
  }
};

class World {
 public:
  virtual ~World() = default;
  virtual std::unique_ptr<Transport> Make(const TransportSettings& settings) = 0;
  // Lets a little time pass.
  virtual void Step() = 0;
  // A generous number of steps covering `seconds` of the world's time.
  virtual int StepsFor(double seconds) const = 0;
  // Steps that cover `seconds` and not much more, for waits that expect nothing to happen.
  virtual int StepsExactly(double seconds) const = 0;
};

class MemoryWorld final : public World {
 public:
  static constexpr double kStep = 0.05;
  explicit MemoryWorld(MemoryNetworkSettings s = {}) : network(s) {}
  std::unique_ptr<Transport> Make(const TransportSettings& settings) override {
    return std::make_unique<MemoryTransport>(network, settings);
  }
  void Step() override { network.Advance(kStep); }
  int StepsFor(double seconds) const override { return static_cast<int>(seconds / kStep) + 40; }
  int StepsExactly(double seconds) const override { return static_cast<int>(std::ceil(seconds / kStep)); }
  MemoryNetwork network;
};

class EnetWorld final : public World {
 public:
  std::unique_ptr<Transport> Make(const TransportSettings& settings) override {
    return std::make_unique<EnetTransport>(settings);
  }
  void Step() override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
  // A step is at least a millisecond; the extra covers a slow sanitizer build.
  int StepsFor(double seconds) const override { return static_cast<int>(seconds * 1000.0) + 5000; }
  int StepsExactly(double seconds) const override { return static_cast<int>(std::ceil(seconds * 1000.0)); }
};

enum class Kind { Memory, Enet };

inline std::unique_ptr<World> MakeWorld(Kind kind) {
  if (kind == Kind::Memory) return std::make_unique<MemoryWorld>();
  return std::make_unique<EnetWorld>();
}

inline const char* KindName(Kind kind) { return kind == Kind::Memory ? "Memory" : "Enet"; }

// Steps the world and polls every side until `done` holds or the bound runs out.
inline bool PumpUntil(World& world, const std::vector<Side*>& sides, const std::function<bool()>& done,
                      double seconds = 2.0) {
  const int steps = world.StepsFor(seconds);
  for (int i = 0; i < steps; ++i) {
    for (Side* s : sides) s->Poll();
    if (done()) return true;
    world.Step();
  }
  return done();
}

// Steps the world and polls every side for `seconds`, for checks that something did not happen.
inline void Settle(World& world, const std::vector<Side*>& sides, double seconds) {
  const int steps = world.StepsExactly(seconds);
  for (int i = 0; i < steps; ++i) {
    for (Side* s : sides) s->Poll();
    world.Step();
  }
  for (Side* s : sides) s->Poll();
}

inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace eng::net::testing
