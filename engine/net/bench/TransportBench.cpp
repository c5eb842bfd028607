// Messages per second through EnetTransport against raw ENet sends of the same payloads, both over
// loopback in this process: a client sends a batch of small reliable messages, the host takes them
// all in. The ratio counter (ours / raw) is the figure to watch (goal: at least 0.7).
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/net/EnetTransport.h"

using namespace eng::net;

namespace {

constexpr int kBatch = 256;
constexpr size_t kPayload = 48;  // about a position, a heading and an object id with framing
constexpr int kMaxSpins = 2000000;

const std::vector<uint8_t>& Payload() {
  static const std::vector<uint8_t> bytes(kPayload, 0x5A);
  return bytes;
}

// Raw ENet: the same host/client pair, the same channel layout (user channel 0 is ENet channel 1).
struct RawPair {
  ENetHost* server = nullptr;
  ENetHost* client = nullptr;
  ENetPeer* toServer = nullptr;

  RawPair() {
    enet_initialize();
    ENetAddress addr{};
    enet_address_set_host(&addr, "127.0.0.1");
    server = enet_host_create(&addr, 2, 5, 0, 0);
    ENetAddress bound{};
    enet_socket_get_address(server->socket, &bound);
    client = enet_host_create(nullptr, 1, 5, 0, 0);
    toServer = enet_host_connect(client, &bound, 5, 0);
    bool up = false;
    for (int i = 0; i < kMaxSpins && !up; ++i) {
      ENetEvent ev;
      while (enet_host_service(server, &ev, 0) > 0) {}
      while (enet_host_service(client, &ev, 0) > 0) up = up || ev.type == ENET_EVENT_TYPE_CONNECT;
    }
    if (!up) std::fprintf(stderr, "raw ENet pair did not connect\n");
  }
  ~RawPair() {
    enet_host_destroy(client);
    enet_host_destroy(server);
  }

  void SendBatch() {
    for (int i = 0; i < kBatch; ++i) {
      ENetPacket* p = enet_packet_create(Payload().data(), Payload().size(), ENET_PACKET_FLAG_RELIABLE);
      enet_peer_send(toServer, 1, p);
    }
    enet_host_flush(client);
    int got = 0;
    for (int spin = 0; spin < kMaxSpins && got < kBatch; ++spin) {
      ENetEvent ev;
      while (enet_host_service(server, &ev, 0) > 0) {
        if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
          got += ev.packet->dataLength == kPayload ? 1 : 0;
          enet_packet_destroy(ev.packet);
        }
      }
      while (enet_host_service(client, &ev, 0) > 0) {}
    }
  }
};

struct OurPair {
  EnetTransport server;
  EnetTransport client;
  PeerId toServer = kNoPeer;

  OurPair() {
    server.Listen("127.0.0.1", 0, 1);
    toServer = client.Connect("127.0.0.1", server.BoundPort());
    for (int i = 0; i < kMaxSpins && !client.IsConnected(toServer); ++i) {
      server.Poll();
      client.Poll();
    }
    if (!client.IsConnected(toServer)) std::fprintf(stderr, "transport pair did not connect\n");
  }

  void SendBatch() {
    for (int i = 0; i < kBatch; ++i) client.Send(toServer, 0, Payload(), Delivery::Reliable);
    client.Flush();
    int got = 0;
    for (int spin = 0; spin < kMaxSpins && got < kBatch; ++spin) {
      for (const Event& e : server.Poll()) got += e.type == EventType::Received && e.data.size() == kPayload ? 1 : 0;
      client.Poll();
    }
  }
};

void BM_RawEnetSends(benchmark::State& state) {
  RawPair pair;
  for (auto _ : state) pair.SendBatch();
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_TransportSends(benchmark::State& state) {
  OurPair pair;
  for (auto _ : state) pair.SendBatch();
  state.SetItemsProcessed(state.iterations() * kBatch);
}

// Both measured here, batch for batch in turn, so the ratio comes from one run on one machine.
void BM_TransportVsRawRatio(benchmark::State& state) {
  RawPair raw;
  OurPair ours;
  double rawSeconds = 0, ourSeconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    raw.SendBatch();
    const auto t1 = std::chrono::steady_clock::now();
    ours.SendBatch();
    const auto t2 = std::chrono::steady_clock::now();
    rawSeconds += std::chrono::duration<double>(t1 - t0).count();
    ourSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  const double messages = static_cast<double>(state.iterations()) * kBatch;
  state.counters["raw_msgs_per_s"] = rawSeconds > 0 ? messages / rawSeconds : 0;
  state.counters["our_msgs_per_s"] = ourSeconds > 0 ? messages / ourSeconds : 0;
  // Messages per second, ours over raw: 1 means no cost at all.
  state.counters["ratio"] = ourSeconds > 0 ? rawSeconds / ourSeconds : 0;
}

}  // namespace

BENCHMARK(BM_RawEnetSends)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransportSends)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransportVsRawRatio)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
