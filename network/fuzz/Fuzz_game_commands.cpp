// Whatever a connection sends, a host of the real game (characters with their inventories, needs and
// save links, the storage box, the player manager and save store, the player bodies the host hands
// out) drops what it cannot use and plays on; and whatever a host sends, so does a client. No crash,
// leak or undefined behaviour, and a connection that hangs up in the middle of a stream is cleaned up.
//
// Input: one mode byte (even: the packets reach the HOST as if from the client's connection; odd:
// they reach the CLIENT as if from its host), then packets, each a little-endian u16 length and that
// many bytes (the last takes what is left). The packets between two marks arrive in one frame; the
// length 0xFFFE is such a mark (a frame passes there; the first four count), 0xFFFF hangs that
// connection up there.
//
// A run depends on its input alone: the match it runs on is new, or one that earlier inputs left as
// it was when new, or put back so (VK_FUZZ_FRESH=1 builds one for every input, for looking at a
// finding).
// VK_FUZZ_WRITE_SEEDS=DIR records what each side of a real match receives, frame by frame.
#include <algorithm>
#include <any>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <LinearMath/btAlignedAllocator.h>

#include "app/GameTypes.h"
#include "characters/CharacterLiving.h"
#include "characters/HumanCharacter.h"
#include "core/GameManager.h"
#include "core/Quarnel.h"
#include "engine/audio/Audio.h"
#include "engine/net/MemoryTransport.h"
#include "engine/net/Message.h"
#include "engine/net/NetDeclarations.h"
#include "engine/net/NetTypes.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkSystem.h"
#include "engine/net/Protocol.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/KeyValueStore.h"
#include "items/CharacterInventory.h"
#include "network/PlayerManager.h"
#include "network/SpectreCamera.h"
#include "persistence/CharacterSaveLink.h"
#include "persistence/PlayerSave.h"

namespace {

using namespace eng::net;
using Bytes = std::vector<uint8_t>;
using Frames = std::vector<std::vector<Bytes>>;  // what arrived, frame by frame

constexpr const char* kPlayerTemplate = "characters/TestPlayer";
constexpr const char* kShooterTemplate = "characters/TestShooter";
constexpr const char* kWorld = "characters_world";
constexpr float kFrame = 0.02f;
constexpr int kPort = 7799;
constexpr uint16_t kHangUp = 0xFFFF;
constexpr uint16_t kFramePasses = 0xFFFE;
constexpr size_t kMostPackets = 64;
constexpr int kMostMarks = 4;  // frames an input may let pass between its packets
constexpr int kSettleFrames = 3;
constexpr int kStillFrames = 5;
constexpr int kPutBackFrames = 12;
constexpr int32_t kProbeStep = 1000;  // far from what an exchange moves the box's counter by

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "fuzz_game_commands: %s\n", why.c_str());
  std::abort();
}

// The physics library allocates its big pools anew for every world. Kept for the next world instead
// of given back to the system, they cost a new match no fresh pages; small blocks come and go as ever.
class PoolKeeper {
 public:
  static void Install() { btAlignedAllocSetCustom(&Allocate, &Free); }

 private:
  static constexpr size_t kBig = 64 * 1024;
  static std::unordered_map<void*, size_t>& Sizes() {
    static auto* sizes = new std::unordered_map<void*, size_t>;
    return *sizes;
  }
  static std::unordered_multimap<size_t, void*>& Kept() {
    static auto* kept = new std::unordered_multimap<size_t, void*>;
    return *kept;
  }
  static void* Allocate(size_t size) {
    if (size < kBig) return std::malloc(size);
    if (auto it = Kept().find(size); it != Kept().end()) {
      void* block = it->second;
      Kept().erase(it);
      return block;
    }
    void* block = std::malloc(size);
    if (block) Sizes()[block] = size;
    return block;
  }
  static void Free(void* block) {
    auto it = Sizes().find(block);
    if (it == Sizes().end()) return std::free(block);
    Kept().emplace(it->second, block);
  }
};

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
  Frames* record = nullptr;

  bool Listen(const std::string& a, uint16_t p, int m) override { return inner_.Listen(a, p, m); }
  PeerId Connect(const std::string& a, uint16_t p) override { return inner_.Connect(a, p); }
  std::span<const Event> Poll() override {
    events_.clear();
    owned_.clear();
    bool recorded = false;
    for (const Event& e : inner_.Poll()) {
      if (e.type == EventType::Connected && peer_ == kNoPeer) peer_ = e.peer;
      if (e.type == EventType::Received && record) {
        if (!recorded) record->emplace_back();
        recorded = true;
        record->back().emplace_back(e.data.begin(), e.data.end());
      }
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
  Frames received;  // what arrived, when recording

  Device(MemoryNetwork& network, const std::string& userId, bool recording) : rt(Options(userId)) {
    eng::Runtime::Scope scope(rt);
    net = &rt.AddModule<NetworkSystem>(rt);
    rt.AddModule<eng::PhysicsWorld>(rt);
    rt.AddModule<eng::Audio>(rt);
    // The bodies carry their needs and save link, so their commands and the store behind them are
    // reached too.
    for (const char* name : {kPlayerTemplate, kShooterTemplate}) {
      eng::GameObject* body = rt.templates().Find(name).Get();
      if (body && !body->GetComponent<game::CharacterLiving>()) body->AddComponent<game::CharacterLiving>();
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
    players = rt.CreateObject("PlayerManager")->AddComponent<game::PlayerManager>();
    players->SavePlayer = true;
  }
  // The first periodic save writes the body's record: made at once, the match is new only after it.
  void SaveNow() {
    eng::Runtime::Scope scope(rt);
    players->SaveBeforeQuit();
  }
  game::PlayerManager* players = nullptr;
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

// One shared variable of a device as it goes on the wire.
struct Value {
  uint32_t netId = 0;
  size_t part = 0;
  size_t decl = 0;
  Bytes bytes;
  bool operator==(const Value&) const = default;
};

std::vector<Value> ValuesOf(NetworkSystem& net) {
  std::vector<Value> out;
  std::vector<uint32_t> ids = net.SpawnedIds();
  std::sort(ids.begin(), ids.end());
  for (uint32_t id : ids) {
    NetworkIdentity* identity = net.FindIdentity(id);
    if (!identity) continue;
    const std::vector<NetworkBehaviour*>& parts = identity->Behaviours();
    for (size_t p = 0; p < parts.size(); ++p) {
      const NetTypeInfo* info = parts[p] ? parts[p]->NetInfo() : nullptr;
      if (!info) continue;
      for (size_t d = 0; d < info->syncs.size(); ++d) {
        // An inventory's change counter only says that something changed; what changed is compared.
        if (info->syncs[d].name == "UpdateCount") continue;
        Writer w;
        info->syncs[d].write(*parts[p], w, net);
        out.push_back({id, p, d, w.Take()});
      }
    }
  }
  return out;
}

// What an input can find of one device besides its own packets: the objects, where they stand and
// what they share, who is connected and ready, the scene, every inventory (an owner's items are not
// all shared) and how many records the store holds.
struct DeviceShape {
  std::vector<uint32_t> spawned;
  std::vector<std::pair<bool, bool>> owned;  // local player, authority: of each spawned object
  std::vector<bool> shown;
  std::vector<int> connections;
  std::vector<bool> ready;
  size_t objects = 0;
  size_t records = 0;
  std::string scene;
  bool active = false;
  bool connected = false;
  bool loading = false;
  bool clientReady = false;
  // What the shared variables can put back; the rest above cannot.
  std::vector<Value> shared;
  std::vector<std::string> inventories;
  std::vector<glm::vec3> places;

  bool SameObjects(const DeviceShape& o) const {
    return spawned == o.spawned && owned == o.owned && shown == o.shown && connections == o.connections && ready == o.ready && objects == o.objects &&
           records == o.records && scene == o.scene && active == o.active && connected == o.connected &&
           loading == o.loading && clientReady == o.clientReady;
  }
  bool operator==(const DeviceShape&) const = default;
};

DeviceShape ShapeOf(Device& d) {
  eng::Runtime::Scope scope(d.rt);
  DeviceShape s;
  s.spawned = d.net->SpawnedIds();
  std::sort(s.spawned.begin(), s.spawned.end());
  for (uint32_t id : s.spawned) {
    eng::GameObject* obj = d.net->FindLocalObject(id);
    s.places.push_back(obj ? obj->transform().position() : glm::vec3(0));
    s.shown.push_back(obj && obj->activeInHierarchy());
    NetworkIdentity* identity = d.net->FindIdentity(id);
    s.owned.emplace_back(identity && identity->isLocalPlayer(), identity && identity->hasAuthority());
  }
  s.shared = ValuesOf(*d.net);
  s.connections = d.net->Connections();
  for (int c : s.connections) s.ready.push_back(d.net->IsReady(c));
  for (const game::CharacterInventory* inventory : d.rt.FindObjectsOfType<game::CharacterInventory>(true)) {
    s.inventories.push_back(inventory->GetItemDataText());
  }
  s.objects = d.rt.ObjectCount();
  s.records = d.rt.store().KeyCount();
  s.scene = d.rt.scenes().ActiveScene().name;
  s.active = d.net->active();
  s.connected = d.net->clientConnected();
  s.loading = d.rt.scenes().HasPendingLoad();
  s.clientReady = d.net->clientReady();
  return s;
}

struct Shape {
  DeviceShape host, client;
  bool operator==(const Shape&) const = default;
};

using Stream = std::vector<std::pair<uint16_t, std::span<const uint8_t>>>;

Stream Split(std::span<const uint8_t> input) {
  Stream out;
  while (input.size() >= 2) {
    const uint16_t length = static_cast<uint16_t>(input[0] | (input[1] << 8));
    input = input.subspan(2);
    if (length == kHangUp || length == kFramePasses) {
      out.push_back({length, {}});
      continue;
    }
    const size_t take = std::min<size_t>(length, input.size());
    out.push_back({length, input.first(take)});
    input = input.subspan(take);
  }
  return out;
}

// VK_FUZZ_VERBOSE=1 also says, at the end, how many matches the inputs needed.
struct Tally {
  uint64_t inputs = 0;
  uint64_t matches = 0;
  ~Tally() {
    if (std::getenv("VK_FUZZ_VERBOSE")) {
      std::fprintf(stderr, "fuzz_game_commands: %llu inputs on %llu matches\n", static_cast<unsigned long long>(inputs),
                   static_cast<unsigned long long>(matches));
    }
  }
} tally;

// A match the inputs run on, kept while what an input left of it is as it was when new.
struct Arena {
  std::unique_ptr<Match> m;
  Shape shape;

  Arena();
  void Settle() {
    shape = Now();
    for (int still = 0, i = 0; still < kStillFrames && i < 300; ++i) {
      m->Step(1);
      Shape next = Now();
      still = next == shape ? still + 1 : 0;
      shape = std::move(next);
    }
  }
  Shape Now() { return {ShapeOf(*m->host), ShapeOf(*m->client)}; }
  // An input that changed only shared variables: the host writes back what it had when new, which
  // also puts back the client's copies, and sends again what the client changed on its own.
  bool PutBack() {
    // Objects the junk spawned on the client go the way the host would take them, and the bodies it
    // took away come back the way the host sent them.
    std::vector<uint32_t> extra, missing;
    {
      const std::vector<uint32_t> ids = ShapeOf(*m->client).spawned;
      const std::vector<uint32_t>& was = shape.client.spawned;
      std::set_difference(ids.begin(), ids.end(), was.begin(), was.end(), std::back_inserter(extra));
      std::set_difference(was.begin(), was.end(), ids.begin(), ids.end(), std::back_inserter(missing));
    }
    if (!extra.empty() || !missing.empty()) {
      Writer packet;
      for (uint32_t id : extra) {
        Writer body;
        WriteVarUInt(body, id);
        AppendMessage(packet, MsgType::Destroy, body.Bytes());
      }
      for (uint32_t id : missing) {
        Writer body;
        if (!SpawnOfHostObject(id, body)) return false;
        AppendMessage(packet, MsgType::Spawn, body.Bytes());
      }
      m->client->transport->Inject(packet.Bytes());
      m->Step(1);
    }
    Shape now = Now();
    if (!now.host.SameObjects(shape.host) || !now.client.SameObjects(shape.client)) return false;
    if (now.host.shared.size() != shape.host.shared.size() || now.client.shared.size() != shape.client.shared.size()) {
      return false;
    }
    Device& host = *m->host;
    eng::Runtime::Scope scope(host.rt);
    for (size_t i = 0; i < shape.host.shared.size(); ++i) {
      const Value& was = shape.host.shared[i];
      const bool hostChanged = now.host.shared[i].bytes != was.bytes;
      const auto copy = std::find_if(shape.client.shared.begin(), shape.client.shared.end(), [&](const Value& v) {
        return v.netId == was.netId && v.part == was.part && v.decl == was.decl;
      });
      const bool clientChanged =
          copy != shape.client.shared.end() && now.client.shared[copy - shape.client.shared.begin()].bytes != copy->bytes;
      if (!hostChanged && !clientChanged) continue;
      NetworkIdentity* identity = host.net->FindIdentity(was.netId);
      NetworkBehaviour* part = identity ? identity->Behaviours().at(was.part) : nullptr;
      if (!part) return false;
      const SyncDecl& decl = part->NetInfo()->syncs.at(was.decl);
      if (hostChanged) {
        Reader r(was.bytes);
        std::any value = decl.decode(r, *host.net);
        decl.apply(*part, value, true);
      }
      part->SetDirtyBit(decl.bit);
    }
    // The bodies stand where they stood; the client sends its own place again within a few frames.
    for (Device* d : {m->host.get(), m->client.get()}) {
      const DeviceShape& was = d == m->host.get() ? shape.host : shape.client;
      eng::Runtime::Scope at(d->rt);
      for (size_t i = 0; i < was.spawned.size() && i < was.places.size(); ++i) {
        if (eng::GameObject* obj = d->net->FindLocalObject(was.spawned[i])) obj->transform().SetPosition(was.places[i]);
      }
    }
    for (int i = 0; i < kPutBackFrames; ++i) {
      m->Step(1);
      if (Now() == shape) return true;
    }
    return Reusable();
  }
  bool Reusable() { return Now() == shape; }
  // The host's object as it spawns it on the client; false for a scene object, which a client
  // only finds in its own copy of the scene.
  bool SpawnOfHostObject(uint32_t netId, Writer& w) {
    NetworkSystem& host = *m->host->net;
    NetworkIdentity* id = host.FindIdentity(netId);
    if (!id || id->sceneId() != 0 || id->assetId().empty()) return false;
    WriteVarUInt(w, netId);
    uint8_t flags = 0;
    if (id->connectionToClient() == m->clientConnection) flags |= kFlagOwned;
    if (host.PlayerForConnection(m->clientConnection) == &id->gameObject()) flags |= kFlagLocalPlayer;
    w.WriteU8(flags);
    w.WriteText(id->assetId(), kMaxNetText);
    eng::Transform& t = id->gameObject().transform();
    w.WriteVec3(t.position());
    w.WriteQuat(t.rotation());
    const std::vector<NetworkBehaviour*>& parts = id->Behaviours();
    uint32_t present = 0;
    for (size_t i = 0; i < parts.size() && i < kMaxSyncedBehaviours; ++i) {
      if (parts[i] && parts[i]->NetInfo() && !parts[i]->NetInfo()->syncs.empty()) present |= 1u << i;
    }
    WriteVarUInt(w, present);
    for (size_t i = 0; i < parts.size() && i < kMaxSyncedBehaviours; ++i) {
      if (present & (1u << i)) parts[i]->WriteState(w, host, ~0u);
    }
    return !w.Failed();
  }
  void Forget() {
    m->host->rt.log().Clear();
    m->client->rt.log().Clear();
  }

  // An empty string: the input did what it should.
  std::string Run(bool toHost, const Stream& stream) {
    Device& target = toHost ? *m->host : *m->client;
    bool hungUp = false;
    int marks = 0;
    for (const auto& [length, bytes] : stream) {
      if (length == kHangUp) {
        target.transport->Disconnect(target.transport->peer());
        hungUp = true;
        break;
      }
      if (length == kFramePasses) {
        if (marks < kMostMarks) {
          ++marks;
          m->Step(1);
        }
        continue;
      }
      target.transport->Inject(bytes);
    }
    // The packets arrive in the first frame; the answers and the answers to them in the next two.
    // Every input runs as many frames (the marks it did not use pass at the end): the code that
    // runs every frame then counts alike from input to input, and only what the input reached differs.
    m->Step(1 + kMostMarks - marks);
    if (!m->host->net->active()) return "what arrived stopped the host";
    if (hungUp) {
      // A hang-up is seen on both sides within a few frames.
      for (int i = 0; i < 100 && m->host->net->Connections().size() != 1; ++i) m->Step(1);
      if (m->host->net->Connections().size() != 1) return "the host kept a connection that hung up";
      return "";
    }
    if (toHost && m->host->net->Connections().size() == 2) {
      if (!Reaches()) return "after the junk the host no longer reaches its client";
    } else {
      m->Step(kSettleFrames - 1);
    }
    if (!m->host->net->active()) return "what arrived stopped the host";
    return "";
  }

  // The host still serves the connection that sent the junk: a change it makes now reaches the
  // client, and so does putting it back. The storage box's change counter carries it; without the
  // box, a body made now must reach the client.
  bool Reaches() {
    Device& host = *m->host;
    eng::GameObject* box = nullptr;
    {
      eng::Runtime::Scope scope(host.rt);
      box = host.rt.Find("Storage Box");
    }
    auto* hostBox = box ? box->GetComponent<game::CharacterInventory>() : nullptr;
    auto* identity = box ? box->GetComponent<NetworkIdentity>() : nullptr;
    if (!hostBox || !identity) return BodyReaches();
    const uint32_t netId = identity->netId();
    auto clientValue = [&]() -> std::optional<int32_t> {
      eng::GameObject* copy = m->client->net->FindLocalObject(netId);
      auto* inventory = copy ? copy->GetComponent<game::CharacterInventory>() : nullptr;
      if (!inventory) return std::nullopt;
      return inventory->UpdateCount.Get();
    };
    auto set = [&](int32_t value) {
      eng::Runtime::Scope scope(host.rt);
      hostBox->UpdateCount = value;
    };
    // Each leg waits until the client holds what the host holds; something the junk started may
    // change the counter meanwhile, and then the client must follow that.
    auto follows = [&]() {
      for (int i = 0; i < 20; ++i) {
        m->Step(1);
        if (clientValue() == hostBox->UpdateCount.Get()) return true;
      }
      return false;
    };
    const int32_t before = hostBox->UpdateCount.Get();
    set(before + kProbeStep);
    if (!follows()) return false;
    if (hostBox->UpdateCount.Get() == before + kProbeStep) {
      set(before);
      if (!follows()) return false;
    }
    return true;
  }

  bool BodyReaches() {
    eng::GameObject* body = nullptr;
    {
      eng::Runtime::Scope scope(m->host->rt);
      body = m->host->rt.Instantiate(m->host->rt.templates().Find(kPlayerTemplate), glm::vec3(4, 0, 4), glm::quat(1, 0, 0, 0));
      m->host->net->Spawn(*body);
    }
    const uint32_t netId = body->GetComponent<NetworkIdentity>()->netId();
    for (int i = 0; i < 50 && !m->client->net->FindLocalObject(netId); ++i) m->Step(1);
    return m->client->net->FindLocalObject(netId) != nullptr;
  }
};

Arena::Arena() : m(std::make_unique<Match>()) {
  // The bodies' records load and their inventories fill over the first frames: the match is new
  // once it holds still.
  Settle();
  m->host->SaveNow();
  m->client->SaveNow();
  Settle();
  ++tally.matches;
}

// Matches live on between inputs while nothing an input changed is left (a run is then as on a new
// match, only quicker); VK_FUZZ_FRESH=1 builds a new one for every input.
void RunOn(std::unique_ptr<Arena>& arena, bool toHost, const Stream& stream) {
  static const bool fresh = std::getenv("VK_FUZZ_FRESH") != nullptr;
  const bool reused = arena != nullptr;
  if (!arena) arena = std::make_unique<Arena>();
  std::string failure = arena->Run(toHost, stream);
  if (!failure.empty() && reused) {
    // Seen only after earlier inputs: it must show on a new match too, or it is not this input's.
    arena = std::make_unique<Arena>();
    failure = arena->Run(toHost, stream);
    if (failure.empty()) {
      std::fprintf(stderr, "fuzz_game_commands: a failure left over from earlier inputs; the match is new again\n");
    }
  }
  if (!failure.empty()) Fail(failure);
  // What a run left is freed within the run, so only a true leak reads as one: the kept log lines
  // go, and a match that cannot serve again is replaced now rather than at the next input.
  if (fresh || !(arena->Reusable() || arena->PutBack())) {
    arena.reset();
    arena = std::make_unique<Arena>();
  }
  arena->Forget();
}

void WriteSeeds(const char* dir) {
  Match m(true);
  const size_t joined = m.client->received.size();  // frames until the client was in and had its body
  m.Step(10);
  // The host sends every shared variable of every object again, as changes, so the play carries a
  // change of each kind the client reads.
  for (uint32_t id : m.host->net->SpawnedIds()) {
    NetworkIdentity* identity = m.host->net->FindIdentity(id);
    if (!identity) continue;
    for (NetworkBehaviour* part : identity->Behaviours()) {
      if (part) part->SetDirtyBit(~0u);
    }
  }
  m.Step(50);
  auto put = [](std::ofstream& out, uint16_t length) {
    out.put(static_cast<char>(length & 0xFF)).put(static_cast<char>(length >> 8));
  };
  // Frames [from, to) as they came, a mark between two frames, and a hang-up at the end if asked.
  auto write = [&](const std::string& name, uint8_t mode, const Frames& frames, size_t from, size_t to, bool hangUp) {
    std::ofstream out(std::string(dir) + "/" + name, std::ios::binary);
    out.put(static_cast<char>(mode));
    for (size_t f = from; f < to && f < frames.size(); ++f) {
      if (f > from) put(out, kFramePasses);
      for (const Bytes& p : frames[f]) {
        if (p.size() >= kFramePasses) continue;
        put(out, static_cast<uint16_t>(p.size()));
        out.write(reinterpret_cast<const char*>(p.data()), static_cast<std::streamsize>(p.size()));
      }
    }
    if (hangUp) put(out, kHangUp);
  };
  const Frames& toHost = m.host->received;
  const Frames& toClient = m.client->received;
  write("recorded_to_host", 0, toHost, 0, toHost.size(), false);
  write("hang_up_mid_stream_host", 0, toHost, 0, toHost.size() / 2, true);
  // The joining (scene change, every object, the body handed over) and then the play.
  write("joining_to_client", 1, toClient, 0, toClient.size(), false);
  write("recorded_to_client", 1, toClient, joined, toClient.size(), false);
  write("hang_up_mid_stream_client", 1, toClient, joined, (joined + toClient.size()) / 2, true);
}

std::unique_ptr<Arena>& Kept() {
  static std::unique_ptr<Arena> arena;
  return arena;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  PoolKeeper::Install();
  app::RegisterGameTypes();
  if (const char* dir = std::getenv("VK_FUZZ_WRITE_SEEDS")) {
    WriteSeeds(dir);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Stream stream = Split(std::span<const uint8_t>(data + 1, size - 1));
  if (stream.size() > kMostPackets) return 0;  // long inputs cost frames and say nothing new
  ++tally.inputs;
  RunOn(Kept(), data[0] % 2 == 0, stream);
  return 0;
}
