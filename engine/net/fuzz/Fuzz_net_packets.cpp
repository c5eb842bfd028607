// Whatever bytes a peer sends, the multiplayer layer drops what it cannot use and goes on: no crash,
// leak or undefined behaviour, and a sound message after the junk still does what it says.
//
// Input: one mode byte, then packets, each a little-endian u16 length and that many bytes (the last
// one takes what is left). An even mode byte feeds the packets to a HOST from a connected raw peer
// that owns an object; an odd one feeds them to a CLIENT from a raw "host" that has spawned one
// object on it. A run depends on its input alone: the match it runs on is new, or one that earlier
// inputs left as it was when new.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/net/Layer.h"
#include "engine/net/StateDigest.h"
#include "engine/net/testing/LocalMatch.h"

namespace eng::net::fuzz {
namespace {

using Bytes = std::vector<uint8_t>;

struct Hit {
  glm::vec3 Position{0.0f};
  uint8_t Damage = 0;
  int32_t ID = -1;
  void Write(Writer& w) const {
    w.WriteVec3(Position);
    w.WriteU8(Damage);
    w.WriteI32(ID);
  }
  void Read(Reader& r) {
    Position = r.ReadVec3<glm::vec3>();
    Damage = r.ReadU8();
    ID = r.ReadI32();
  }
};

enum class Team : uint8_t { None, Red, Blue };

// A networked part with a variable and a call of every kind the wire carries.
class FuzzHealth : public NetworkBehaviour {
 public:
  VK_COMPONENT(FuzzHealth)
  SyncVar<uint8_t> HP{100};
  SyncVar<std::string> Label;
  SyncVar<glm::vec3> Spot;
  SyncVar<glm::quat> Facing;
  SyncVar<Ref<GameObject>> Aim;
  SyncVar<Hit> LastHit;
  SyncVar<bool> Alive{true};
  SyncVar<float> Stamina{1.0f};
  SyncVar<Team> Side{Team::None};
  SyncVar<int16_t> Ammo{0};
  SyncVar<std::vector<int32_t>> Slots;
  std::vector<std::string> heard;

  void OnHPChanged(uint8_t hp) { HP = hp; }
  void CmdSay(std::string text, int n) { heard.push_back("cmd " + text + " " + std::to_string(n)); }
  void CmdHit(Hit hit) { heard.push_back("hit " + std::to_string(hit.Damage)); }
  void CmdPoint(Ref<GameObject> at) { heard.push_back("point " + (at ? at->name : std::string("none"))); }
  void CmdMany(std::vector<std::string> names, std::vector<glm::vec3> spots, bool flag, Team team) {
    heard.push_back("many " + std::to_string(names.size() + spots.size()) + (flag ? "+" : "-") +
                    std::to_string(static_cast<int>(team)));
  }
  void CmdAimAt(Ref<FuzzHealth> other, glm::quat turn, float f) { heard.push_back(other ? "aim" : "aim none"); }
  void RpcShout(std::string text, Ref<GameObject> about) { heard.push_back("rpc " + text); }
  void TargetWhisper(std::string text) { heard.push_back("target " + text); }

  static void Describe(auto& t) {
    Sync(t, "HP", &FuzzHealth::HP, 1u, &FuzzHealth::OnHPChanged);
    Sync(t, "Label", &FuzzHealth::Label, 2u);
    Sync(t, "Spot", &FuzzHealth::Spot, 4u);
    Sync(t, "Facing", &FuzzHealth::Facing, 8u);
    Sync(t, "Aim", &FuzzHealth::Aim, 16u);
    Sync(t, "LastHit", &FuzzHealth::LastHit, 32u);
    Sync(t, "Alive", &FuzzHealth::Alive, 64u);
    Sync(t, "Stamina", &FuzzHealth::Stamina, 128u);
    Sync(t, "Side", &FuzzHealth::Side, 256u);
    Sync(t, "Ammo", &FuzzHealth::Ammo, 512u);
    Sync(t, "Slots", &FuzzHealth::Slots, 1024u);
    Cmd(t, "CmdSay", &FuzzHealth::CmdSay);
    Cmd(t, "CmdHit", &FuzzHealth::CmdHit);
    Cmd(t, "CmdPoint", &FuzzHealth::CmdPoint);
    Cmd(t, "CmdMany", &FuzzHealth::CmdMany);
    Cmd(t, "CmdAimAt", &FuzzHealth::CmdAimAt);
    Rpc(t, "RpcShout", &FuzzHealth::RpcShout);
    TargetRpc(t, "TargetWhisper", &FuzzHealth::TargetWhisper);
  }
};

// A moving body, as characters send it.
class FuzzMover : public NetworkBehaviour {
 public:
  VK_COMPONENT(FuzzMover)
  SyncVar<glm::vec3> Position;
  SyncVar<float> Heading;
  static void Describe(auto& t) {
    Sync(t, "Position", &FuzzMover::Position, 1u);
    Sync(t, "Heading", &FuzzMover::Heading, 2u);
  }
};

constexpr uint8_t kCmdSay = 0;
constexpr uint32_t kClientObject = 5;  // what the raw host spawns on the client before the junk

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "fuzz_net_packets: %s\n", why.c_str());
  std::abort();
}

// Templates "Crate" (one part) and "Cart" (a body with a part and a moving child part).
void MakeTemplates(Runtime& rt) {
  Runtime::Scope scope(rt);
  GameObject* crate = rt.CreateObject("Crate");
  crate->AddComponent<NetworkIdentity>();
  crate->AddComponent<FuzzHealth>();
  rt.templates().Add("Crate", *crate);
  rt.DestroyImmediate(crate);
  GameObject* cart = rt.CreateObject("Cart");
  cart->AddComponent<NetworkIdentity>();
  cart->AddComponent<FuzzMover>();
  GameObject* wheel = rt.CreateObject("Wheel");
  wheel->transform().SetParent(&cart->transform());
  wheel->AddComponent<FuzzHealth>();
  rt.templates().Add("Cart", *cart);
  rt.DestroyImmediate(cart);
}

// A data folder with a scene a host may name: "arena", holding a networked door.
std::string& DataDir() {
  static std::string dir;
  return dir;
}

void WriteDataDir() {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("vk_fuzz_net_" + std::to_string(::getpid()));
  fs::create_directories(dir / "scenes");
  std::ofstream(dir / "build.json") << R"({"scenes": ["arena"], "layers": ["Default"]})";
  std::ofstream(dir / "scenes" / "arena.json") << R"({"objects": [
    {"name": "Ground"},
    {"name": "Door", "components": [{"type": "NetworkIdentity"}, {"type": "FuzzHealth", "HP": 70}]},
    {"name": "Gate", "components": [{"type": "NetworkIdentity"}, {"type": "FuzzMover"}]}
  ]})";
  DataDir() = dir.string();
  std::atexit([] { std::filesystem::remove_all(DataDir()); });
}

Bytes Framed(MsgType type, const Writer& body) {
  Writer w;
  AppendMessage(w, type, body.Bytes());
  return w.Take();
}

Bytes Say(uint32_t netId, const std::string& text, int n) {
  Writer w;
  WriteVarUInt(w, netId);
  w.WriteU8(0);
  w.WriteU8(kCmdSay);
  w.WriteText(text);
  w.WriteI32(n);
  return Framed(MsgType::Command, w);
}

Bytes Spawn(uint32_t netId, uint8_t hp) {
  Writer w;
  WriteVarUInt(w, netId);
  w.WriteU8(0);
  w.WriteText("Crate");
  w.WriteVec3(glm::vec3(0));
  w.WriteQuat(glm::quat(1, 0, 0, 0));
  WriteVarUInt(w, 1);  // the first part
  WriteVarUInt(w, 1);  // HP only
  w.WriteU8(hp);
  return Framed(MsgType::Spawn, w);
}

Bytes SyncHP(uint32_t netId, uint8_t hp) {
  Writer w;
  WriteVarUInt(w, netId);
  WriteVarUInt(w, 1);
  WriteVarUInt(w, 1);
  w.WriteU8(hp);
  return Framed(MsgType::Sync, w);
}

// A peer on the in-memory network that speaks raw bytes.
struct RawPeer {
  MemoryTransport t;
  PeerId peer = kNoPeer;
  bool connected = false;
  explicit RawPeer(MemoryNetwork& n) : t(n, TransportSettings{1, 10.0, 256 * 1024, [](std::string_view) {}}) {}
  void Poll() {
    for (const Event& e : t.Poll()) {
      if (e.type == EventType::Connected) {
        connected = true;
        peer = e.peer;
      }
    }
  }
  void Send(std::span<const uint8_t> b) { t.Send(peer, 0, b, Delivery::Reliable); }
};

void Step(testing::LocalMatch& m, RawPeer& raw, int frames) {
  for (int i = 0; i < frames; ++i) {
    m.StepAll();
    raw.Poll();
  }
}

std::vector<std::span<const uint8_t>> SplitPackets(std::span<const uint8_t> input) {
  std::vector<std::span<const uint8_t>> packets;
  while (!input.empty()) {
    size_t length = input[0] | (input.size() > 1 ? input[1] << 8 : 0);
    input = input.subspan(std::min<size_t>(2, input.size()));
    length = std::min(length, input.size());
    packets.push_back(input.first(length));
    input = input.subspan(length);
  }
  return packets;
}

testing::LocalMatchOptions Options(int clients) {
  testing::LocalMatchOptions o;
  o.clients = clients;
  o.dataDir = DataDir();
  // VK_FUZZ_VERBOSE=1 shows what each device dropped and why (for triage); a fuzzing run stays quiet.
  o.echoLevel = std::getenv("VK_FUZZ_VERBOSE") ? LogLevel::Debug : LogLevel::Off;
  o.prepare = [](Runtime& rt, int) { MakeTemplates(rt); };
  o.spawnTemplates = {"Crate", "Cart"};
  o.playerTemplate = "Crate";
  o.autoCreatePlayer = false;
  return o;
}

GameObject* SpawnOnHost(testing::LocalMatch& m, const char* templateName, const char* name) {
  Runtime& rt = m.host();
  Runtime::Scope scope(rt);
  GameObject* obj = rt.Instantiate(rt.templates().Find(templateName), glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0));
  obj->name = name;
  m.net(0).Spawn(*obj);
  return obj;
}

// What an input can see of a match besides its own packets: the objects and what they share, who is
// connected and ready, the scene. A match whose state still matches the one it had when new serves the next input
// as a new one would; any other is built again.
struct Shape {
  std::vector<uint32_t> spawned;
  std::vector<std::pair<std::string, uint32_t>> shared;
  std::vector<int> connections;
  std::vector<bool> ready;
  size_t objects = 0;
  std::string scene;
  bool loading = false;
  bool clientReady = false;
  bool operator==(const Shape&) const = default;
};

Shape ShapeOf(testing::LocalMatch& m, int device) {
  NetworkSystem& net = m.net(device);
  Shape s;
  s.spawned = net.SpawnedIds();
  std::sort(s.spawned.begin(), s.spawned.end());
  for (const VariableDigest& v : DigestSharedState(net)) s.shared.emplace_back(std::to_string(v.netId) + ":" + v.name, v.hash);
  s.connections = net.Connections();
  for (int c : s.connections) s.ready.push_back(net.IsReady(c));
  s.objects = m.device(device).ObjectCount();
  s.scene = m.device(device).scenes().ActiveScene().name;
  s.loading = m.device(device).scenes().HasPendingLoad();
  s.clientReady = net.clientReady();
  return s;
}

// A host with a raw peer connected that owns "Owned" (netId 1), beside "Foreign" (2) and "Cart" (3).
struct HostMatch {
  testing::LocalMatch m{Options(0)};
  RawPeer raw{*m.network()};
  Ref<GameObject> owned;
  uint32_t ownedId = 0;
  std::vector<Ref<GameObject>> objects;
  Shape shape;

  HostMatch() {
    if (!m.StartHost()) Fail("the host does not start");
    raw.t.Connect("localhost", 7777);
    Step(m, raw, 4);
    if (!raw.connected || m.net(0).Connections().size() != 2) Fail("the raw peer does not connect");
    const int rawConn = m.net(0).Connections().at(1);
    GameObject* o = SpawnOnHost(m, "Crate", "Owned");
    objects = {Ref<GameObject>(o), Ref<GameObject>(SpawnOnHost(m, "Crate", "Foreign")),
               Ref<GameObject>(SpawnOnHost(m, "Cart", "Cart"))};
    if (!m.net(0).AddPlayerForConnection(rawConn, *o)) Fail("the raw peer gets no object");
    owned = Ref<GameObject>(o);
    ownedId = o->GetComponent<NetworkIdentity>()->netId();
    Step(m, raw, 1);
    shape = ShapeOf(m, 0);
  }
  // What the calls heard is the only thing a command changes on these parts.
  void Forget() {
    for (Ref<GameObject>& obj : objects) {
      if (!obj.Get()) continue;
      for (FuzzHealth* h : obj.Get()->GetComponentsInChildren<FuzzHealth>(true)) h->heard.clear();
    }
  }
  // An empty string: the input did what it should.
  std::string Run(const std::vector<std::span<const uint8_t>>& packets) {
    for (auto packet : packets) {
      raw.Send(packet);
      Step(m, raw, 2);
    }
    if (!m.net(0).active() || m.net(0).Connections().size() != 2) return "junk from a peer stopped the host or dropped it";
    if (!owned.Get()) return "junk from a peer destroyed the object it owns";
    raw.Send(Say(ownedId, "fine", 1));
    Step(m, raw, 2);
    auto* health = owned.Get()->GetComponent<FuzzHealth>();
    if (!health || health->heard.empty() || health->heard.back() != "cmd fine 1") {
      return "a sound command after the junk did not run";
    }
    return "";
  }
  bool Reusable() { return ShapeOf(m, 0) == shape; }
};

// A client joined to a raw host that has spawned one object (netId 5, HP 42) on it.
struct ClientMatch {
  testing::LocalMatch m{Options(1)};
  RawPeer raw{*m.network()};
  Shape shape;

  ClientMatch() {
    if (!raw.t.Listen("localhost", 7777, 4)) Fail("the raw host cannot listen");
    if (!m.StartClient(1)) Fail("the client does not start");
    Step(m, raw, 4);
    if (!raw.connected || !m.net(1).clientConnected()) Fail("the client does not connect");
    Writer none;
    Bytes hello = Framed(MsgType::SpawnsDone, none);
    Bytes first = Spawn(kClientObject, 42);
    hello.insert(hello.end(), first.begin(), first.end());
    raw.Send(hello);
    Step(m, raw, 2);
    if (!m.net(1).FindLocalObject(kClientObject)) Fail("the first spawn did not arrive");
    shape = ShapeOf(m, 1);
  }
  void Forget() {}
  std::string Run(const std::vector<std::span<const uint8_t>>& packets) {
    for (auto packet : packets) {
      raw.Send(packet);
      Step(m, raw, 2);
    }
    NetworkSystem& client = m.net(1);
    if (!client.active() || !client.clientConnected()) return "junk from the host stopped the client";
    // Scenes the junk named load one a frame; objects sent before the last of them would rightly go
    // with it, as a real host sends them only after the client's Ready.
    for (int i = 0; m.client(1).scenes().HasPendingLoad(); ++i) {
      if (i > 10000) return "the scenes the host named never finish loading";
      Step(m, raw, 1);
    }
    // A fresh object, whatever the junk spawned: the spawns are ended first, in case the junk made
    // the client wait for a new scene's objects.
    uint32_t fresh = 1000;
    while (client.FindLocalObject(fresh)) ++fresh;
    Writer none;
    Bytes good = Framed(MsgType::SpawnsDone, none);
    for (const Bytes& b : {Spawn(fresh, 42), SyncHP(fresh, 7)}) good.insert(good.end(), b.begin(), b.end());
    raw.Send(good);
    Step(m, raw, 2);
    GameObject* copy = client.FindLocalObject(fresh);
    auto* health = copy ? copy->GetComponent<FuzzHealth>() : nullptr;
    if (!health || health->HP.Get() != 7) return "a sound spawn and change after the junk did not arrive";
    return "";
  }
  // The host takes back every object and sends the first one again as new; the match serves again
  // when that leaves it as it was.
  bool Reusable() {
    if (!m.net(1).active() || !m.net(1).clientConnected()) return false;
    Bytes reset;
    for (uint32_t id : m.net(1).SpawnedIds()) {
      Writer w;
      WriteVarUInt(w, id);
      Bytes b = Framed(MsgType::Destroy, w);
      reset.insert(reset.end(), b.begin(), b.end());
    }
    Bytes first = Spawn(kClientObject, 42);
    reset.insert(reset.end(), first.begin(), first.end());
    raw.Send(reset);
    Step(m, raw, 2);
    return ShapeOf(m, 1) == shape;
  }
};

// Matches live on between inputs while nothing an input changed is left (a run is then as on a new
// match, only quicker); VK_FUZZ_FRESH=1 builds a new one for every input.
template <typename M>
void RunOn(std::unique_ptr<M>& match, const std::vector<std::span<const uint8_t>>& packets) {
  static const bool fresh = std::getenv("VK_FUZZ_FRESH") != nullptr;
  const bool reused = match != nullptr;
  if (!match) match = std::make_unique<M>();
  std::string failure = match->Run(packets);
  if (!failure.empty() && reused) {
    // Seen only after earlier inputs: it must show on a new match too, or it is not this input's.
    match = std::make_unique<M>();
    failure = match->Run(packets);
    if (failure.empty()) {
      std::fprintf(stderr, "fuzz_net_packets: a failure left over from earlier inputs; the match is new again\n");
    }
  }
  if (!failure.empty()) Fail(failure);
  // What a run left is freed within the run, so only a true leak reads as one: the kept log lines
  // go, and a match that cannot serve again is replaced now rather than at the next input.
  if (fresh || !match->Reusable()) {
    match.reset();
    match = std::make_unique<M>();
  }
  match->Forget();
  for (int i = 0; i < match->m.deviceCount(); ++i) match->m.device(i).log().Clear();
}

std::unique_ptr<HostMatch>& Hosts() {
  static std::unique_ptr<HostMatch> match;
  return match;
}
std::unique_ptr<ClientMatch>& Clients() {
  static std::unique_ptr<ClientMatch> match;
  return match;
}

}  // namespace
}  // namespace eng::net::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  eng::net::RegisterLayerTypes();
  eng::RegisterType<eng::net::fuzz::FuzzHealth>();
  eng::RegisterType<eng::net::fuzz::FuzzMover>();
  eng::net::fuzz::WriteDataDir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::span<const uint8_t> input(data, size);
  auto packets = eng::net::fuzz::SplitPackets(input.subspan(1));
  if (packets.size() > 64) return 0;  // each packet costs frames; long inputs say nothing new
  if (data[0] % 2 == 0) {
    eng::net::fuzz::RunOn(eng::net::fuzz::Hosts(), packets);
  } else {
    eng::net::fuzz::RunOn(eng::net::fuzz::Clients(), packets);
  }
  return 0;
}
