// The multiplayer layer's costs, each against a baseline measured in the same run:
//  - bytes sent per client per second for 1 host + 4 clients with 100 bodies sending position and
//    heading at 5 Hz, against the payload floor (changed bytes x rate); goal <= 1.5x plus ENet's own
//    headers (payload_ratio is the layer alone, wire_ratio includes ENet);
//  - messages per second through the layer (calls to clients) against raw ENet sends of the same
//    payloads, one packet each; goal >= 0.7x.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "engine/net/EnetTransport.h"
#include "engine/net/Layer.h"
#include "engine/net/testing/LocalMatch.h"

namespace {

using namespace eng;
using namespace eng::net;

// Position and Heading carry the byte measurement; RpcPulse carries the message count. Their
// masks, 1 and 2, are separate bits, so a change to one can be told from a change to the other.
class BenchBody : public NetworkBehaviour {
 public:
  VK_COMPONENT(BenchBody)
  SyncVar<glm::vec3> Position;
  SyncVar<float> Heading;
  // Not listed in Describe, so it is not synced: the host's body and the client's copy count their
  // own calls.
  int pulses = 0;
  void RpcPulse(glm::vec3, float) { ++pulses; }
  static void Describe(auto& t) {
    Sync(t, "Position", &BenchBody::Position, 1u);
    Sync(t, "Heading", &BenchBody::Heading, 2u);
    Rpc(t, "RpcPulse", &BenchBody::RpcPulse);
  }
};

// Builds the body on a scratch object, stores it under "Body" and destroys the scratch.
// SpawnBodies looks the template up by that same name, and EnetMatch lists it in spawnTemplates,
// so the three strings must agree.
void MakeBodyTemplate(Runtime& rt, int) {
  RegisterLayerTypes();
  RegisterType<BenchBody>();
  GameObject* obj = rt.CreateObject("Body");
  obj->AddComponent<NetworkIdentity>();
  obj->AddComponent<BenchBody>();
  rt.templates().Add("Body", *obj);
  rt.DestroyImmediate(obj);
}

testing::LocalMatchOptions EnetMatch(int clients) {
  testing::LocalMatchOptions o;
  o.clients = clients;
  o.transport = testing::TransportKind::Enet;
  o.prepare = MakeBodyTemplate;
  o.spawnTemplates = {"Body"};
  // One more than the clients, as the host has an entry of its own among the connections: 4
  // clients give 5.
  o.maxConnections = clients + 1;
  return o;
}

// Creates the bodies on the host, device 0, one unit apart along x. The returned pointers are to
// the host's own components, so they must not be used once the match is gone.
std::vector<BenchBody*> SpawnBodies(testing::LocalMatch& m, int count) {
  std::vector<BenchBody*> bodies;
  Runtime::Scope scope(m.host());
  for (int i = 0; i < count; ++i) {
    GameObject* obj = m.host().Instantiate(m.host().templates().Find("Body"), glm::vec3(static_cast<float>(i), 0, 0),
                                           glm::quat(1, 0, 0, 0));
    m.net(0).Spawn(*obj);
    bodies.push_back(obj->GetComponent<BenchBody>());
  }
  return bodies;
}

void BM_SyncBytesPerClient(benchmark::State& state) {
  constexpr int kClients = 4, kBodies = 100, kRateHz = 5, kFps = 60;
  constexpr double kSeconds = 4.0;
  constexpr double kChangedBytes = sizeof(glm::vec3) + sizeof(float);  // position + heading
  double payloadPerClient = 0, wirePerClient = 0;
  for (auto _ : state) {
    testing::LocalMatch m(EnetMatch(kClients));
    if (!m.StartAll()) {
      state.SkipWithError("match did not start");
      return;
    }
    auto bodies = SpawnBodies(m, kBodies);
    // Device 0 is the host and clients count from 1, so index kClients is the last client.
    if (!m.StepUntil([&] { return m.net(kClients).SpawnedCount() == kBodies; }, 5000)) {
      state.SkipWithError("bodies did not arrive");
      return;
    }
    // Spawn traffic should not count as sync traffic, so some frames pass before the first
    // reading.
    m.StepFrames(10);
    TransportStats before = m.net(0).Stats();
    const int frames = static_cast<int>(kSeconds * kFps);
    for (int f = 0; f < frames; ++f) {
      // 60 / 5 = 12, so bodies change on frames 0, 12, up to 228: 20 rounds in 240 frames, with 12
      // frames from the last change to the end for it to go out.
      if (f % (kFps / kRateHz) == 0) {
        for (BenchBody* b : bodies) {
          // Both variables get a new value in each round, which is what the floor of 16 bytes per
          // body assumes.
          b->Position = b->Position.Get() + glm::vec3(0.1f, 0.0f, 0.05f);
          b->Heading = b->Heading.Get() + 1.5f;
        }
      }
      m.StepAll(1.0f / kFps);
    }
    TransportStats after = m.net(0).Stats();
    // The host's totals cover all its clients, hence the division by kClients. The seconds are
    // stepped time, 240 frames of 1/60, not wall time.
    payloadPerClient = static_cast<double>(after.payloadBytesSent - before.payloadBytesSent) / kClients / kSeconds;
    wirePerClient = static_cast<double>(after.bytesSent - before.bytesSent) / kClients / kSeconds;
  }
  // 100 bodies x 16 bytes x 5 Hz = 8000 bytes per second for one client.
  const double floor = kBodies * kChangedBytes * kRateHz;
  state.counters["floor_Bps"] = floor;
  state.counters["payload_Bps_per_client"] = payloadPerClient;
  state.counters["wire_Bps_per_client"] = wirePerClient;
  state.counters["payload_ratio"] = payloadPerClient / floor;
  state.counters["wire_ratio"] = wirePerClient / floor;
}
BENCHMARK(BM_SyncBytesPerClient)->Iterations(1)->Unit(benchmark::kMillisecond);

// Sends `total` messages in frames of `perFrame` and returns the seconds until all arrived.
template <class SendFrame, class Pump, class Done>
double TimeDelivery(int total, int perFrame, SendFrame send, Pump pump, Done done) {
  auto start = std::chrono::steady_clock::now();
  for (int sent = 0; sent < total; sent += perFrame) {
    // The last frame takes what is left: a total of 450 at 200 a frame goes out as 200, 200 and
    // 50.
    send(std::min(perFrame, total - sent));
    pump();
  }
  // Counted from the start, so sending uses up part of the 20 seconds. A timeout still returns the
  // elapsed time, so callers must check their own count afterwards.
  auto deadline = start + std::chrono::seconds(20);
  while (!done() && std::chrono::steady_clock::now() < deadline) pump();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_MessagesLayerVsRawEnet(benchmark::State& state) {
  constexpr int kTotal = 20000, kPerFrame = 200;
  const glm::vec3 payloadPos(1, 2, 3);
  const float payloadHeading = 4.0f;
  double layerSeconds = 0, rawSeconds = 0;
  for (auto _ : state) {
    // Through the layer: calls to all clients on one networked body, one client.
    {
      testing::LocalMatch m(EnetMatch(1));
      if (!m.StartAll()) {
        state.SkipWithError("match did not start");
        return;
      }
      BenchBody* body = SpawnBodies(m, 1).front();
      if (!m.StepUntil([&] { return m.net(1).SpawnedCount() == 1; }, 5000)) {
        state.SkipWithError("body did not arrive");
        return;
      }
      // The calls are made on the host's body but counted on the client's copy, which can be
      // looked up only after the spawn has arrived.
      BenchBody* copy = m.net(1).FindLocalObject(body->netId())->GetComponent<BenchBody>();
      layerSeconds += TimeDelivery(
          kTotal, kPerFrame,
          [&](int n) {
            for (int i = 0; i < n; ++i) body->RpcAll(&BenchBody::RpcPulse, payloadPos, payloadHeading);
          },
          [&] { m.StepAll(1.0f / 60.0f); }, [&] { return copy->pulses >= kTotal; });
      if (copy->pulses < kTotal) state.SkipWithError("layer messages lost");
    }
    // Raw ENet: the same 16-byte payloads, one reliable packet each.
    {
      // Both ends are EnetTransport with no multiplayer layer above, so the ratio shows what the
      // layer adds.
      EnetTransport host, client;
      host.Listen("127.0.0.1", 0, 1);
      PeerId toHost = client.Connect("127.0.0.1", host.BoundPort());
      PeerId toClient = kNoPeer;
      // Each side learns of the connection on its own, so the loop waits for both: the host needs
      // the peer id from its event before it can send.
      for (int i = 0; i < 5000 && (toClient == kNoPeer || !client.IsConnected(toHost)); ++i) {
        for (const Event& e : host.Poll()) {
          if (e.type == EventType::Connected) toClient = e.peer;
        }
        client.Poll();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      Writer payload;
      payload.WriteVec3(payloadPos);
      payload.WriteFloat(payloadHeading);
      int received = 0;
      rawSeconds += TimeDelivery(
          kTotal, kPerFrame,
          [&](int n) {
            for (int i = 0; i < n; ++i) host.Send(toClient, 0, payload.Bytes(), Delivery::Reliable);
            host.Flush();
          },
          [&] {
            // The host's events are ignored here, but it must still be polled so that ENet handles
            // acknowledgements and resends.
            host.Poll();
            for (const Event& e : client.Poll()) received += e.type == EventType::Received;
            // This sleep is part of the measured time: 100 frames of 200 messages spend at least
            // 30 ms in it.
            std::this_thread::sleep_for(std::chrono::microseconds(300));
          },
          [&] { return received >= kTotal; });
      if (received < kTotal) state.SkipWithError("raw messages lost");
    }
  }
  // Seconds add up over the iterations, so the messages must too: 2 iterations make 40000.
  const double layerRate = kTotal * static_cast<double>(state.iterations()) / layerSeconds;
  const double rawRate = kTotal * static_cast<double>(state.iterations()) / rawSeconds;
  state.counters["layer_msgs_per_s"] = layerRate;
  state.counters["raw_msgs_per_s"] = rawRate;
  state.counters["ratio"] = layerRate / rawRate;
}
BENCHMARK(BM_MessagesLayerVsRawEnet)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
