// Whatever a connection sends, a host of the real game (characters with their inventories, needs and
// save links, the storage box, the player manager and save store, the player bodies the host hands
// out) drops what it cannot use and plays
// on; and whatever a host sends, so does a client. No crash, leak or undefined behaviour, and a
// connection that hangs up in the middle of a stream is cleaned up.
//
// Input: one mode byte (even: the packets reach the HOST as if from the client's connection; odd:
// they reach the CLIENT as if from its host), then packets, each a little-endian u16 length and that
// many bytes (the last takes what is left); the length 0xFFFF hangs that connection up there.
//
// VK_FUZZ_WRITE_SEEDS=DIR records what each side of a real match receives, one seed per side.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "characters/HumanCharacter.h"
#include "core/GameManager.h"
#include "core/Quarnel.h"
#include "engine/audio/Audio.h"
#include "engine/net/MemoryTransport.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkSystem.h"
#include "engine/net/Protocol.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/KeyValueStore.h"
#include "network/PlayerManager.h"
#include "network/SpectreCamera.h"
#include "persistence/CharacterSaveLink.h"
#include "persistence/PlayerSave.h"

namespace {

using namespace eng::net;
using Bytes = std::vector<uint8_t>;

constexpr const char* kPlayerTemplate = "characters/TestPlayer";
constexpr const char* kShooterTemplate = "characters/TestShooter";
constexpr const char* kWorld = "characters_world";
constexpr float kFrame = 0.02f;
constexpr int kPort = 7799;
constexpr uint16_t kHangUp = 0xFFFF;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "fuzz_game_commands: %s\n", why.c_str());
  std::abort();
}

// A transport that hands on what the real one reports, plus messages put in as if from its peer;
// it can also record what arrived.
class InjectingTransport final : public Transport {
 public:
  explicit InjectingTransport(MemoryNetwork& network) : Transport({}), inner_(network, Quiet()) {}

  static TransportSettings Quiet() {
    TransportSettings s;
    s.log = [](std::string_view) {};
    return s;
  }

  void Inject(std::span<const uint8_t> bytes) { queued_.emplace_back(bytes.begin(), bytes.end()); }
  PeerId peer() const { return peer_; }
  std::vector<Bytes>* record = nullptr;

  bool Listen(const std::string& a, uint16_t p, int m) override { return inner_.Listen(a, p, m); }
  PeerId Connect(const std::string& a, uint16_t p) override { return inner_.Connect(a, p); }
  std::span<const Event> Poll() override {
    events_.clear();
    owned_.clear();
    for (const Event& e : inner_.Poll()) {
      if (e.type == EventType::Connected && peer_ == kNoPeer) peer_ = e.peer;
      if (e.type == EventType::Received && record) record->emplace_back(e.data.begin(), e.data.end());
      events_.push_back(e);
    }
    if (peer_ != kNoPeer && inner_.IsConnected(peer_)) {
      for (Bytes& b : queued_) {
        owned_.push_back(std::move(b));
        Event ev;
        ev.type = EventType::Received;
        ev.peer = peer_;
        ev.channel = kLayerChannel;
        ev.data = owned_.back();
        events_.push_back(ev);
      }
    }
    queued_.clear();
    return events_;
  }
  bool Send(PeerId p, uint8_t c, std::span<const uint8_t> b, Delivery d) override { return inner_.Send(p, c, b, d); }
  void Flush() override { inner_.Flush(); }
  void Disconnect(PeerId p) override { inner_.Disconnect(p); }
  void Stop() override { inner_.Stop(); }
  bool IsConnected(PeerId p) const override { return inner_.IsConnected(p); }
  std::vector<PeerId> ConnectedPeers() const override { return inner_.ConnectedPeers(); }
  uint32_t RoundTripMs(PeerId p) const override { return inner_.RoundTripMs(p); }
  uint16_t BoundPort() const override { return inner_.BoundPort(); }

 private:
  MemoryTransport inner_;
  PeerId peer_ = kNoPeer;
  std::vector<Event> events_;
  std::deque<Bytes> owned_;  // a deque: the spans handed out stay put while it grows
  std::vector<Bytes> queued_;
};

struct Device {
  eng::Runtime rt;
  NetworkSystem* net = nullptr;
  InjectingTransport* transport = nullptr;
  std::vector<Bytes> received;  // what arrived, when recording

  Device(MemoryNetwork& network, const std::string& userId, bool recording) : rt(Options(userId)) {
    eng::Runtime::Scope scope(rt);
    net = &rt.AddModule<NetworkSystem>(rt);
    rt.AddModule<eng::PhysicsWorld>(rt);
    rt.AddModule<eng::Audio>(rt);
    // The bodies carry their save link, so its commands and the store behind it are reached too.
    for (const char* name : {kPlayerTemplate, kShooterTemplate}) {
      eng::GameObject* body = rt.templates().Find(name).Get();
      if (body && !body->GetComponent<game::CharacterSaveLink>()) body->AddComponent<game::CharacterSaveLink>();
      net->RegisterSpawnable(rt.templates().Find(name));
    }
    net->SetTransportFactory([this, &network, recording] {
      auto t = std::make_unique<InjectingTransport>(network);
      transport = t.get();
      if (recording) t->record = &received;
      return t;
    });
    rt.store().SetFloat("Velocidade", 2.0f);
    rt.store().SetInt("Vida", 100);
    auto* manager = rt.CreateObject("GameManager")->AddComponent<game::GameManager>();
    manager->UserID = userId;
    game::Quarnel(rt).gameManager = manager;
  }
  // Once in the world: the player manager finds the device's own body, loads and saves its record
  // and respawns it, through the save store.
  void AddWorldPieces() {
    eng::Runtime::Scope scope(rt);
    rt.CreateObject("Save")->AddComponent<game::PlayerSave>();
    rt.CreateObject("PlayerManager")->AddComponent<game::PlayerManager>()->SavePlayer = true;
  }
  static eng::RuntimeOptions Options(const std::string& name) {
    eng::RuntimeOptions o;
    o.dataDir = VK_DATA_DIR;
    o.deviceName = name;
    o.echoLevel = std::getenv("VK_FUZZ_VERBOSE") ? eng::LogLevel::Debug : eng::LogLevel::Off;
    return o;
  }
};

struct Match {
  MemoryNetwork network;  // outlives the devices' transports
  std::unique_ptr<Device> host, client;
  int clientConnection = -1;

  explicit Match(bool recording = false) {
    host = std::make_unique<Device>(network, "host-device", recording);
    if (!host->net->StartHost("host", kPort, 4) || !host->net->ServerChangeScene(kWorld)) Fail("the host does not start");
    Step(3);
    client = std::make_unique<Device>(network, "client-device", recording);
    if (!client->net->StartClient("host", kPort)) Fail("the client does not start");
    for (int i = 0; i < 300 && !(client->net->clientReady() && host->net->Connections().size() == 2); ++i) Step(1);
    if (host->net->Connections().size() != 2) Fail("the client does not join");
    host->AddWorldPieces();
    client->AddWorldPieces();
    clientConnection = host->net->Connections().back();
    Spawn(0, "host-device", kShooterTemplate, {2, 0, 0});
    Spawn(clientConnection, "client-device", kShooterTemplate, {0, 0, 0});
    Step(3);
  }
  void Spawn(int connection, const char* userId, const char* bodyTemplate, glm::vec3 at) {
    eng::Runtime::Scope scope(host->rt);
    eng::GameObject* body = host->rt.Instantiate(host->rt.templates().Find(bodyTemplate), at, glm::quat(1, 0, 0, 0));
    if (!body) Fail("no player body template");
    auto* character = body->GetComponent<game::HumanCharacter>();
    character->UserID = userId;
    character->SetNetID(connection);
    if (!host->net->AddPlayerForConnection(connection, *body)) Fail("the host cannot hand out a body");
  }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) {
      host->rt.Step(kFrame);
      if (client) client->rt.Step(kFrame);
    }
  }
};

std::vector<std::pair<uint16_t, std::span<const uint8_t>>> Split(std::span<const uint8_t> input) {
  std::vector<std::pair<uint16_t, std::span<const uint8_t>>> out;
  while (input.size() >= 2) {
    const uint16_t length = static_cast<uint16_t>(input[0] | (input[1] << 8));
    input = input.subspan(2);
    if (length == kHangUp) {
      out.push_back({kHangUp, {}});
      continue;
    }
    const size_t take = std::min<size_t>(length, input.size());
    out.push_back({length, input.first(take)});
    input = input.subspan(take);
  }
  return out;
}

void WriteSeeds(const char* dir) {
  Match m(true);
  m.Step(60);
  auto write = [dir](const char* name, uint8_t mode, const std::vector<Bytes>& packets) {
    std::ofstream out(std::string(dir) + "/" + name, std::ios::binary);
    out.put(static_cast<char>(mode));
    for (const Bytes& p : packets) {
      if (p.size() >= kHangUp) continue;
      out.put(static_cast<char>(p.size() & 0xFF)).put(static_cast<char>(p.size() >> 8));
      out.write(reinterpret_cast<const char*>(p.data()), static_cast<std::streamsize>(p.size()));
    }
  };
  write("recorded_to_host", 0, m.host->received);
  write("recorded_to_client", 1, m.client->received);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  app::RegisterGameTypes();
  if (const char* dir = std::getenv("VK_FUZZ_WRITE_SEEDS")) {
    WriteSeeds(dir);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto packets = Split(std::span<const uint8_t>(data + 1, size - 1));
  if (packets.size() > 64) return 0;  // each packet costs frames; long inputs say nothing new
  const bool toHost = data[0] % 2 == 0;
  Match m;
  Device& target = toHost ? *m.host : *m.client;
  bool hungUp = false;
  for (const auto& [length, bytes] : packets) {
    if (length == kHangUp) {
      target.transport->Disconnect(target.transport->peer());
      hungUp = true;
      m.Step(2);
      break;
    }
    target.transport->Inject(bytes);
    m.Step(2);
  }
  m.Step(5);
  if (!m.host->net->active()) Fail("what arrived stopped the host");
  // A hang-up is seen on both sides within a few frames; without one the client is still in.
  if (hungUp) {
    for (int i = 0; i < 100 && m.host->net->Connections().size() != 1; ++i) m.Step(1);
    if (m.host->net->Connections().size() != 1) Fail("the host kept a connection that hung up");
  } else if (toHost && m.host->net->Connections().size() == 2) {
    // The host still serves the connection that sent the junk: a body made now reaches its client.
    eng::GameObject* body = nullptr;
    {
      eng::Runtime::Scope scope(m.host->rt);
      body = m.host->rt.Instantiate(m.host->rt.templates().Find(kPlayerTemplate), glm::vec3(4, 0, 4), glm::quat(1, 0, 0, 0));
      m.host->net->Spawn(*body);
    }
    const uint32_t netId = body->GetComponent<NetworkIdentity>()->netId();
    for (int i = 0; i < 50 && !m.client->net->FindLocalObject(netId); ++i) m.Step(1);
    if (!m.client->net->FindLocalObject(netId)) Fail("after the junk the host no longer reaches its client");
  }
  return 0;
}
