// A host under a flood of junk datagrams from an address with no connection, frame by frame: each
// frame the flood sends its datagrams, the one connected player sends one reliable message, the
// host polls once. "Old" is a bare ENet host polled the way the transport used to be (stop at the
// first service pass that yields no event); "ours" is EnetTransport. Both hear the same player (a
// bare ENet client) on loopback. Counters: the share of the player's messages read in the frame
// they were sent, the player's backlog at the end, and the host's time per frame; the ratio is
// ours over old in messages read on time (1 means no better).
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "engine/net/EnetTransport.h"

using namespace eng::net;

namespace {

constexpr int kMaxSpins = 200000;
constexpr size_t kPayload = 48;

struct Flood {
  explicit Flood(uint16_t port) {
    socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    ENetAddress own{};
    enet_address_set_host(&own, "127.0.0.2");
    enet_socket_bind(socket, &own);
    enet_address_set_host(&to, "127.0.0.1");
    to.port = port;
  }
  ~Flood() { enet_socket_destroy(socket); }
  void Send(int count) {
    for (int i = 0; i < count; ++i) {
      uint8_t noise[48];
      for (auto& x : noise) x = static_cast<uint8_t>(rng());
      ENetBuffer buf{noise, 4 + rng() % (sizeof noise - 4)};
      enet_socket_send(socket, &to, &buf, 1);
    }
  }
  ENetSocket socket;
  ENetAddress to{};
  std::mt19937 rng{11};
};

struct Player {
  explicit Player(uint16_t port) {
    host = enet_host_create(nullptr, 1, 5, 0, 0);
    ENetAddress addr{};
    enet_address_set_host(&addr, "127.0.0.1");
    addr.port = port;
    peer = enet_host_connect(host, &addr, 5, 0);
  }
  ~Player() { enet_host_destroy(host); }
  void Service() {
    ENetEvent ev;
    while (enet_host_service(host, &ev, 0) > 0) {
      if (ev.type == ENET_EVENT_TYPE_CONNECT) connected = true;
      if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
    }
  }
  void SendOne() {
    static const std::vector<uint8_t> bytes(kPayload, 0x5A);
    enet_peer_send(peer, 1, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(host);
  }
  ENetHost* host;
  ENetPeer* peer;
  bool connected = false;
};

struct OldHost {
  OldHost() {
    enet_initialize();
    ENetAddress addr{};
    enet_address_set_host(&addr, "127.0.0.1");
    host = enet_host_create(&addr, 2, 5, 0, 0);
    ENetAddress bound{};
    enet_socket_get_address(host->socket, &bound);
    port = bound.port;
  }
  ~OldHost() { enet_host_destroy(host); }
  // Returns the player's messages read.
  int Poll() {
    int got = 0;
    ENetEvent ev;
    while (enet_host_service(host, &ev, 0) > 0) {
      if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
        got += ev.packet->dataLength == kPayload ? 1 : 0;
        enet_packet_destroy(ev.packet);
      }
    }
    return got;
  }
  ENetHost* host;
  uint16_t port = 0;
};

struct OurHost {
  OurHost() : t(TransportSettings{.log = [](std::string_view) {}}) {
    t.Listen("127.0.0.1", 0, 2);
    port = t.BoundPort();
  }
  int Poll() {
    int got = 0;
    for (const Event& e : t.Poll()) got += e.type == EventType::Received && e.data.size() == kPayload ? 1 : 0;
    return got;
  }
  EnetTransport t;
  uint16_t port = 0;
};

struct Figures {
  double onTime = 0;  // share of messages read in their own frame
  double backlog = 0;
  double hostSeconds = 0;
};

template <typename Host>
Figures RunFrames(Host& host, int frames, int junkPerFrame) {
  Player player(host.port);
  for (int i = 0; i < kMaxSpins && !player.connected; ++i) {
    host.Poll();
    player.Service();
  }
  if (!player.connected) std::fprintf(stderr, "flood bench: the player did not connect\n");
  Flood flood(host.port);
  int sent = 0, read = 0, onTime = 0;
  double hostSeconds = 0;
  for (int f = 0; f < frames; ++f) {
    flood.Send(junkPerFrame);
    player.SendOne();
    ++sent;
    const auto t0 = std::chrono::steady_clock::now();
    const int got = host.Poll();
    hostSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    read += got;
    onTime += read == sent ? 1 : 0;
    player.Service();
  }
  return {static_cast<double>(onTime) / frames, static_cast<double>(sent - read), hostSeconds / frames};
}

// state.range(0): junk datagrams per frame. 300 a frame at 60 frames a second is 18 000 a second.
void BM_FloodOldAgainstOurs(benchmark::State& state) {
  const int junk = static_cast<int>(state.range(0));
  Figures old, ours;
  for (auto _ : state) {
    OldHost oldHost;
    old = RunFrames(oldHost, 600, junk);
    OurHost ourHost;
    ours = RunFrames(ourHost, 600, junk);
  }
  state.counters["old_on_time"] = old.onTime;
  state.counters["our_on_time"] = ours.onTime;
  state.counters["old_backlog"] = old.backlog;
  state.counters["our_backlog"] = ours.backlog;
  state.counters["old_host_us"] = old.hostSeconds * 1e6;
  state.counters["our_host_us"] = ours.hostSeconds * 1e6;
  state.counters["ratio"] = ours.onTime / std::max(old.onTime, 1.0 / 600);
}

}  // namespace

BENCHMARK(BM_FloodOldAgainstOurs)->Arg(0)->Arg(300)->Arg(600)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
