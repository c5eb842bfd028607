// Bad input from the wire: a raw peer on the in-memory network sends the host (and a client) broken
// and hostile messages. Each one is dropped with a log line and counted; what follows still works.
#include <algorithm>

#include "engine/net/tests/LayerTestTypes.h"

namespace eng::net::layertest {
namespace {

using testing::LocalMatch;
using testing::LocalMatchOptions;
using Bytes = std::vector<uint8_t>;
using Counter = uint64_t LayerCounters::*;

// Copies the framed message into a vector of its own, so the result outlives the local Writer.
// Takes the body as a Writer; Frame does the same for a body already held as bytes.
Bytes Framed(MsgType type, const Writer& body) {
  Writer w;
  AppendMessage(w, type, body.Bytes());
  return Bytes(w.Bytes().begin(), w.Bytes().end());
}

// Writes the part of a command that follows the frame header: network id, behaviour index, call
// number, then whatever args adds. A null args writes no arguments. The result still needs Frame
// around it before it can be sent.
Bytes CommandBody(uint32_t netId, uint8_t behaviour, uint8_t call, const std::function<void(Writer&)>& args) {
  Writer w;
  WriteVarUInt(w, netId);
  w.WriteU8(behaviour);
  w.WriteU8(call);
  if (args) args(w);
  return Bytes(w.Bytes().begin(), w.Bytes().end());
}

// Taking plain bytes lets a case give a literal body such as {1, 0}, or an empty one. The type is
// not checked, so a number outside the enum, such as 200, can be framed too.
Bytes Frame(MsgType type, const Bytes& body) {
  Writer w;
  AppendMessage(w, type, body);
  return Bytes(w.Bytes().begin(), w.Bytes().end());
}

// Raw text bytes with a u16 length, so invalid UTF-8 and oversized texts can be written at all.
void RawText(Writer& w, const std::string& bytes) {
  // The prefix holds 16 bits, so it matches the text only up to 65535 bytes; a longer one would
  // wrap to a smaller length.
  w.WriteU16(static_cast<uint16_t>(bytes.size()));
  for (char c : bytes) w.WriteU8(static_cast<uint8_t>(c));
}

// A transport with no Runtime behind it, so a test decides which bytes leave it and can play
// either a client or a host. Nothing happens here unless Poll runs: it sets connected and peer,
// and Send needs that peer.
struct RawPeer {
  MemoryTransport t;
  PeerId peer = kNoPeer;
  bool connected = false;
  std::vector<uint8_t> heard;  // the types of the messages received, in order
  explicit RawPeer(MemoryNetwork& n) : t(n, TransportSettings{1, 10.0, 256 * 1024, [](std::string_view) {}}) {}
  void Poll() {
    for (const Event& e : t.Poll()) {
      if (e.type == EventType::Connected) {
        connected = true;
        peer = e.peer;
      }
      if (e.type == EventType::Received) {
        // One packet can carry several messages, so it is split and each type is recorded; the
        // bodies are dropped because the tests only ask whether a type arrived.
        ForEachMessage(e.data, [this](uint8_t type, std::span<const uint8_t>) { heard.push_back(type); }, nullptr);
      }
    }
  }
  bool Heard(MsgType type) const { return std::find(heard.begin(), heard.end(), static_cast<uint8_t>(type)) != heard.end(); }
  void Send(const Bytes& b) { t.Send(peer, 0, b, Delivery::Reliable); }
};

class LayerBadInput : public ::testing::Test {
 protected:
  // Settings shared by most tests here. With 0 clients the raw peer is the host's only visitor,
  // which ConnectToHost relies on.
  static LocalMatchOptions Options(int clients) {
    LocalMatchOptions o;
    o.clients = clients;
    o.prepare = [](Runtime& rt, int) { MakeTemplates(rt); };
    o.spawnTemplates = {"Crate"};
    return o;
  }
  // StepAll knows nothing of the raw peer, so it is polled after each frame; without that it would
  // never notice its connection or record a message.
  void Step(LocalMatch& m, RawPeer& raw, int frames = 3) {
    for (int i = 0; i < frames; ++i) {
      m.StepAll();
      raw.Poll();
    }
  }
  // Connects the raw peer to the match's host; its connection id there, or -1.
  int ConnectToHost(LocalMatch& m, RawPeer& raw) {
    raw.t.Connect("localhost", 7777);
    Step(m, raw, 5);
    // Entry 0 is the host's own connection, so a lone visitor is entry 1. With other clients in
    // the match, entry 1 could be one of them.
    const std::vector<int> connections = m.net(0).Connections();
    return raw.connected && connections.size() > 1 ? connections[1] : -1;
  }
};

TEST_F(LayerBadInput, HostDropsBrokenAndHostileMessagesAndCountsEach) {
  LocalMatch m(Options(0));
  ASSERT_TRUE(m.StartHost());
  RawPeer raw(*m.network());
  const int rawConn = ConnectToHost(m, raw);
  ASSERT_GT(rawConn, 0);
  // Only the first crate is handed to the raw connection below. The second stays with the host, so
  // a command on it is well formed but comes from a peer that does not own it.
  GameObject* owned = SpawnCrate(m, "Owned");
  GameObject* foreign = SpawnCrate(m, "Foreign");
  ASSERT_TRUE(m.net(0).AddPlayerForConnection(rawConn, *owned));
  uint32_t ownedId = owned->GetComponent<NetworkIdentity>()->netId();
  uint32_t foreignId = foreign->GetComponent<NetworkIdentity>()->netId();
  // These must match the call numbers of the behaviour on the crate. If they shift, a case reaches
  // a different call and may raise a different counter.
  const uint8_t cmdSay = 0, cmdHit = 1, rpcShout = 2;

  struct Case {
    const char* what;
    Bytes packet;
    // A pointer to a member of LayerCounters, so each row names the one counter it must raise and
    // the loop reads it with .* on the live counters.
    Counter counter;
  };
  // Writes a text and the number 1, the full arguments of cmdSay, so a case using it is wrong only
  // in the way it names. The inner lambda copies text because the outer one's parameter is gone by
  // the time it runs.
  auto say = [](std::string text) { return [text](Writer& w) { RawText(w, text); w.WriteI32(1); }; };
  // Each row breaks one thing and keeps the rest valid. The second claims 40 bytes and brings 2;
  // "arguments cut short" announces 50 bytes of text and brings none; C3 opens a two-byte UTF-8
  // sequence that 28 cannot continue; 0x7FC00000 holds the bits of a float NaN.
  const Case cases[] = {
      {"header cut short", {static_cast<uint8_t>(MsgType::Command)}, &LayerCounters::malformed},
      {"length past the end", {static_cast<uint8_t>(MsgType::Command), 40, 1, 2}, &LayerCounters::malformed},
      {"unknown message type", Frame(static_cast<MsgType>(200), {}), &LayerCounters::unknownMessages},
      {"host-to-client message from a client", Frame(MsgType::Spawn, {1, 0}), &LayerCounters::unknownMessages},
      {"unknown network id", Frame(MsgType::Command, CommandBody(9999, 0, cmdSay, say("x"))), &LayerCounters::unknownNetIds},
      {"behaviour out of range", Frame(MsgType::Command, CommandBody(ownedId, 7, cmdSay, say("x"))), &LayerCounters::unknownCalls},
      {"call out of range", Frame(MsgType::Command, CommandBody(ownedId, 0, 99, say("x"))), &LayerCounters::unknownCalls},
      {"a call to clients sent as a command", Frame(MsgType::Command, CommandBody(ownedId, 0, rpcShout, nullptr)), &LayerCounters::unknownCalls},
      {"command on an object it does not own", Frame(MsgType::Command, CommandBody(foreignId, 0, cmdSay, say("x"))), &LayerCounters::refusedCommands},
      {"arguments cut short", Frame(MsgType::Command, CommandBody(ownedId, 0, cmdSay, [](Writer& w) { w.WriteU16(50); })), &LayerCounters::malformed},
      {"extra bytes after the arguments", Frame(MsgType::Command, CommandBody(ownedId, 0, cmdSay, [](Writer& w) { RawText(w, "x"); w.WriteI32(1); w.WriteU8(0); })), &LayerCounters::malformed},
      {"text that is not UTF-8", Frame(MsgType::Command, CommandBody(ownedId, 0, cmdSay, say("\xC3\x28"))), &LayerCounters::malformed},
      {"oversized text", Frame(MsgType::Command, CommandBody(ownedId, 0, cmdSay, say(std::string(kMaxNetText + 1, 'a')))), &LayerCounters::malformed},
      {"NaN in a record", Frame(MsgType::Command, CommandBody(ownedId, 0, cmdHit, [](Writer& w) { w.WriteU32(0x7FC00000); w.WriteFloat(0); w.WriteFloat(0); w.WriteU8(1); w.WriteI32(1); })), &LayerCounters::malformed},
      {"Ready with trailing bytes", Frame(MsgType::Ready, {1}), &LayerCounters::malformed},
  };
  for (const Case& c : cases) {
    // Many rows share the malformed counter, so it is read afresh for each row. The rise must be
    // exactly one: a message counted twice fails as well. The log only has to grow.
    uint64_t before = m.net(0).counters().*c.counter;
    size_t lines = m.host().log().Lines().size();
    raw.Send(c.packet);
    Step(m, raw);
    EXPECT_EQ(m.net(0).counters().*c.counter, before + 1) << c.what;
    EXPECT_GT(m.host().log().Lines().size(), lines) << c.what << " left no log line";
  }
  EXPECT_TRUE(HealthOf(owned)->heard.empty()) << "no handler ran on bad input";
  EXPECT_TRUE(HealthOf(foreign)->heard.empty());

  // A bad message does not spoil the good one after it in the same packet.
  Bytes packet = Frame(MsgType::Command, CommandBody(ownedId, 0, cmdSay, [](Writer& w) { w.WriteU16(9); }));
  // The message before this one announces 9 bytes of text and brings none, but its frame length is
  // right, so the host can still find where this one starts.
  Bytes good = Frame(MsgType::Command, CommandBody(ownedId, 0, cmdSay, say("fine")));
  packet.insert(packet.end(), good.begin(), good.end());
  raw.Send(packet);
  Step(m, raw);
  EXPECT_EQ(HealthOf(owned)->heard, std::vector<std::string>{"cmd fine 1"});
  EXPECT_TRUE(m.net(0).active());
}

TEST_F(LayerBadInput, ObjectArgumentsOfACommandReachOnlyObjectsTheSenderWasSent) {
  LocalMatch m(Options(0));
  ASSERT_TRUE(m.StartHost());
  RawPeer raw(*m.network());
  const int rawConn = ConnectToHost(m, raw);
  ASSERT_GT(rawConn, 0);
  // Ready has to come before the crates are spawned: the host sends objects only to a ready
  // connection, and the test needs Visible to have been sent to this peer.
  raw.Send(Frame(MsgType::Ready, {}));
  Step(m, raw);
  GameObject* owned = SpawnCrate(m, "Owned");
  GameObject* visible = SpawnCrate(m, "Visible");
  // Built by hand instead of with SpawnCrate, so that the name and serverOnly are set before Spawn
  // runs.
  GameObject* hidden = m.host().Instantiate(m.host().templates().Find("Crate"), glm::vec3(0), glm::quat(1, 0, 0, 0));
  hidden->name = "HostOnly";
  hidden->GetComponent<NetworkIdentity>()->serverOnly = true;
  m.net(0).Spawn(*hidden);
  ASSERT_TRUE(m.net(0).AddPlayerForConnection(rawConn, *owned));
  Step(m, raw);
  const uint32_t ownedId = owned->GetComponent<NetworkIdentity>()->netId();
  const uint8_t cmdPoint = 4;
  for (GameObject* target : {visible, hidden}) {
    const uint32_t targetId = target->GetComponent<NetworkIdentity>()->netId();
    // Both targets have a real id on the host, so the different outcomes below come from what the
    // sender was sent and not from a missing id.
    ASSERT_NE(targetId, 0u);
    raw.Send(Frame(MsgType::Command, CommandBody(ownedId, 0, cmdPoint, [&](Writer& w) { WriteVarUInt(w, targetId); })));
    Step(m, raw);
  }
  // The command naming the hidden crate is not dropped: it runs with an empty object argument,
  // which the handler records as "none".
  EXPECT_EQ(HealthOf(owned)->heard, (std::vector<std::string>{"point Visible", "point none"}));
  // The host's own calls are not limited: it sees everything.
  HealthOf(owned)->CmdPoint(Ref<GameObject>(hidden));
  EXPECT_EQ(HealthOf(owned)->heard.back(), "point HostOnly");
}

TEST_F(LayerBadInput, ClientDropsMessagesForObjectsItDoesNotHave) {
  LocalMatch m(Options(1));
  MakeTemplates(m.client(1));
  RawPeer raw(*m.network());
  // The roles are swapped: the raw peer listens in the host's place and the match never starts its
  // own host. It must listen before the client starts, or there is nothing to connect to.
  ASSERT_TRUE(raw.t.Listen("localhost", 7777, 4));
  ASSERT_TRUE(m.StartClient(1));
  Step(m, raw, 5);
  ASSERT_TRUE(raw.connected);
  ASSERT_TRUE(m.net(1).clientConnected());

  // Builds a whole Spawn message. The number after the rotation is 0 when no state follows;
  // otherwise it is 1, followed by a variable mask of 1 and HP as a single byte, 42.
  auto spawn = [](uint32_t netId, const std::string& asset, bool withState) {
    Writer w;
    WriteVarUInt(w, netId);
    w.WriteU8(0);
    w.WriteText(asset);
    w.WriteVec3(glm::vec3(0));
    w.WriteQuat(glm::quat(1, 0, 0, 0));
    WriteVarUInt(w, withState ? 1 : 0);
    if (withState) {
      WriteVarUInt(w, 1);  // HP only
      w.WriteU8(42);
    }
    return Framed(MsgType::Spawn, w);
  };
  // Carries no arguments: the cases using it are turned down for their object id or call number.
  auto call = [](MsgType type, uint32_t netId, uint8_t callIndex) {
    Writer w;
    WriteVarUInt(w, netId);
    w.WriteU8(0);
    w.WriteU8(callIndex);
    return Framed(type, w);
  };
  // Only mask 1, which is HP, is followed by a value, the byte 7. Any other mask is sent bare.
  auto sync = [](uint32_t netId, uint32_t mask) {
    Writer w;
    WriteVarUInt(w, netId);
    WriteVarUInt(w, 1);
    WriteVarUInt(w, mask);
    if (mask == 1) w.WriteU8(7);
    return Framed(MsgType::Sync, w);
  };
  raw.Send(Framed(MsgType::SpawnsDone, Writer{}));  // what a host answers to Ready
  raw.Send(spawn(5, "Crate", true));
  Step(m, raw);
  // Object 5 must exist before the bad cases, since several of them need a real target, and its HP
  // of 42 is the value they must not change.
  ASSERT_NE(m.net(1).FindLocalObject(5), nullptr);
  EXPECT_EQ(HealthOf(m.net(1).FindLocalObject(5))->HP.Get(), 42);

  struct Case {
    const char* what;
    Bytes packet;
    Counter counter;
  };
  // Drops the last three bytes, which are the state marker, the mask and the HP value, so the body
  // ends after the rotation. Byte 1 is the frame length, rewritten as the size less the two header
  // bytes; otherwise the frame itself would run past the packet. One length byte is enough only
  // while the body stays short.
  Bytes cutSpawn = spawn(6, "Crate", true);
  cutSpawn.resize(cutSpawn.size() - 3);
  cutSpawn[1] = static_cast<uint8_t>(cutSpawn.size() - 2);
  // Id 5 exists and 77 does not, which separates an unknown object from a bad call or variable on
  // a known one. Call 0 is a command, so sending it as an Rpc is refused although the number is in
  // range.
  const Case cases[] = {
      {"template not registered", spawn(6, "Nope", false), &LayerCounters::unknownAssets},
      {"spawn cut short", cutSpawn, &LayerCounters::malformed},
      {"changes for an object not spawned yet", sync(77, 1), &LayerCounters::unknownNetIds},
      {"call for an object not spawned yet", call(MsgType::Rpc, 77, 2), &LayerCounters::unknownNetIds},
      {"variables the type does not declare", sync(5, 1u << 20), &LayerCounters::malformed},
      {"call number out of range", call(MsgType::Rpc, 5, 200), &LayerCounters::unknownCalls},
      {"a command sent as a call to clients", call(MsgType::Rpc, 5, 0), &LayerCounters::unknownCalls},
      {"client-to-host message from the host", Framed(MsgType::Command, Writer{}), &LayerCounters::unknownMessages},
      {"scene change without a name", Framed(MsgType::SceneChange, Writer{}), &LayerCounters::malformed},
  };
  for (const Case& c : cases) {
    uint64_t before = m.net(1).counters().*c.counter;
    raw.Send(c.packet);
    Step(m, raw);
    EXPECT_EQ(m.net(1).counters().*c.counter, before + 1) << c.what;
  }
  // Both failed spawns used id 6, so neither the unknown template nor the cut message may leave a
  // half-made object behind.
  EXPECT_EQ(m.net(1).FindLocalObject(6), nullptr);
  Health* h = HealthOf(m.net(1).FindLocalObject(5));
  EXPECT_EQ(h->HP.Get(), 42) << "a rejected change leaves the value alone";
  EXPECT_TRUE(h->heard.empty());
  // The same kind of change that was refused for object 77 is applied to 5, taking HP from 42 to
  // 7: the client still works after all the bad input.
  raw.Send(sync(5, 1));
  Step(m, raw);
  EXPECT_EQ(h->HP.Get(), 7);
  EXPECT_TRUE(m.net(1).active());
}

// A client that joins from its menu says Ready before the host's scene name has reached it: the host
// counts a Ready only for its own scene, so nothing is sent to a client that is still loading.
TEST_F(LayerBadInput, AReadyFromAnotherSceneWaitsForTheHostsScene) {
  LocalMatch m(Options(0));
  ASSERT_TRUE(m.StartHost());
  // Gives the host a scene name to compare with the one in each Ready.
  m.net(0).SpawnSceneObjects("arena");
  RawPeer raw(*m.network());
  const int rawConn = ConnectToHost(m, raw);
  ASSERT_GT(rawConn, 0);
  auto ready = [](const std::string& scene) {
    Writer w;
    w.WriteText(scene, kMaxNetText);
    return Framed(MsgType::Ready, w);
  };
  // Taken before both Ready messages, so the last check shows that the one naming the wrong scene
  // was put aside without being counted as broken.
  const uint64_t malformed = m.net(0).counters().malformed;
  raw.Send(ready("lobby"));
  Step(m, raw);
  EXPECT_FALSE(m.net(0).IsReady(rawConn)) << "ready in the menu is not ready in the host's scene";
  EXPECT_FALSE(raw.Heard(MsgType::SpawnsDone));
  raw.Send(ready("arena"));
  Step(m, raw);
  EXPECT_TRUE(m.net(0).IsReady(rawConn));
  EXPECT_TRUE(raw.Heard(MsgType::SpawnsDone)) << "the objects follow the Ready that names the host's scene";
  EXPECT_EQ(m.net(0).counters().malformed, malformed) << "a Ready naming its scene is well formed";
}

TEST_F(LayerBadInput, AClientToldToLoadScenesInARowIsReadyOnlyAfterTheLast) {
  // A host that restarts its round twice in quick succession names the same scene three times; the
  // client must not report ready after the first load, or the objects the host sends in answer are
  // destroyed by the loads still queued.
  LocalMatchOptions o = Options(1);
  o.dataDir = WriteSceneData();
  LocalMatch m(o);
  MakeTemplates(m.client(1));
  RawPeer raw(*m.network());
  ASSERT_TRUE(raw.t.Listen("localhost", 7777, 4));
  ASSERT_TRUE(m.StartClient(1));
  Step(m, raw, 5);
  ASSERT_TRUE(m.net(1).clientConnected());
  // Forgets whatever the client sent while connecting, so that an earlier Ready cannot satisfy the
  // wait below.
  raw.heard.clear();
  Writer scene;
  scene.WriteText("arena");
  Bytes packet;
  // All three scene changes travel in one packet, so the later ones are already waiting when the
  // first load finishes.
  for (int i = 0; i < 3; ++i) {
    Bytes b = Framed(MsgType::SceneChange, scene);
    packet.insert(packet.end(), b.begin(), b.end());
  }
  raw.Send(packet);
  // The condition polls the raw peer itself, because StepUntil advances only the match.
  ASSERT_TRUE(m.StepUntil([&] { raw.Poll(); return raw.Heard(MsgType::Ready); }, 30));
  Writer spawn;
  WriteVarUInt(spawn, 9);
  spawn.WriteU8(0);
  spawn.WriteText("Crate");
  spawn.WriteVec3(glm::vec3(0));
  spawn.WriteQuat(glm::quat(1, 0, 0, 0));
  WriteVarUInt(spawn, 0);
  // The answer goes out as soon as the first Ready is heard. If the client had spoken too early, a
  // load still queued would run after object 9 was created and destroy it.
  Bytes answer = Framed(MsgType::SpawnsDone, Writer{});
  Bytes object = Framed(MsgType::Spawn, spawn);
  answer.insert(answer.end(), object.begin(), object.end());
  raw.Send(answer);
  // The extra frames give any leftover load time to run before the checks.
  Step(m, raw, 5);
  EXPECT_FALSE(m.client(1).scenes().HasPendingLoad());
  EXPECT_EQ(m.client(1).scenes().ActiveScene().name, "arena");
  EXPECT_NE(m.net(1).FindLocalObject(9), nullptr) << "the object sent after Ready was destroyed by a later load";
  EXPECT_TRUE(m.net(1).clientReady());
}

TEST_F(LayerBadInput, APartDestroyedAfterSpawningIsSkippedNotTouched) {
  // A networked object loses a networked child part (a lid knocked off) after it was spawned; the
  // freed part must not be read again, and what still travels for the object still arrives.
  LocalMatchOptions o = Options(1);
  // The template has one NetworkIdentity on the crate and two Health components, one on the crate
  // and one on the lid, so the lid is a second networked behaviour of the same object. The crate
  // built here is only the pattern and is destroyed once the template is added.
  o.prepare = [](Runtime& rt, int) {
    MakeTemplates(rt);
    Runtime::Scope scope(rt);
    GameObject* crate = rt.CreateObject("LidCrate");
    crate->AddComponent<NetworkIdentity>();
    crate->AddComponent<Health>();
    GameObject* lid = rt.CreateObject("Lid");
    lid->transform().SetParent(&crate->transform());
    lid->AddComponent<Health>();
    rt.templates().Add("LidCrate", *crate);
    rt.DestroyImmediate(crate);
  };
  o.spawnTemplates = {"LidCrate"};
  LocalMatch m(o);
  ASSERT_TRUE(m.StartAll());
  Runtime& rt = m.host();
  GameObject* crate;
  {
    Runtime::Scope scope(rt);
    crate = rt.Instantiate(rt.templates().Find("LidCrate"), glm::vec3(0), glm::quat(1, 0, 0, 0));
    // Entry 1 is the client. Spawning the crate for that connection means the lid's later command
    // is turned down because its part is gone, not because the sender lacks ownership.
    m.net(0).Spawn(*crate, m.net(0).Connections().at(1));
  }
  GameObject* lid = &crate->transform().children().at(0)->gameObject();
  ASSERT_TRUE(m.StepUntil([&] { return CopyOn(m, 1, crate) != nullptr; }));
  Health* lidCopy = nullptr;
  // The search also returns the crate's own Health, so the one that differs from it belongs to the
  // lid.
  for (Health* h : CopyOn(m, 1, crate)->GetComponentsInChildren<Health>(true)) {
    if (h != HealthOf(CopyOn(m, 1, crate))) lidCopy = h;
  }
  ASSERT_NE(lidCopy, nullptr);

  rt.Destroy(lid);
  m.StepFrames(3);  // the lid is freed at the end of its frame
  // Changed after the lid is gone, so the host must send state for an object that has lost one of
  // its behaviours.
  HealthOf(crate)->HP = 3;
  uint64_t unknownCalls = m.net(0).counters().unknownCalls;
  lidCopy->Command(&Health::CmdSay, std::string("open"), 1);  // the client still has its lid
  m.StepFrames(5);
  EXPECT_EQ(HealthOf(CopyOn(m, 1, crate))->HP.Get(), 3);
  EXPECT_EQ(m.net(0).counters().unknownCalls, unknownCalls + 1) << "a command for the gone part is dropped";
  // The lid's command must not land on the crate's own Health instead.
  EXPECT_TRUE(HealthOf(crate)->heard.empty());
}

TEST(LayerHostMigration, ChoosesTheEarliestConnectedPeerThatIsNotTheHost) {
  struct Case {
    const char* what;
    std::vector<PeerInfo> peers;
    bool found;
    int chosen;
  };
  // In each peer the first value is the connection id, the third marks the host and the last says
  // whether it is connected. In the second row 0 is the host, so 2 beats 5 although it is listed
  // later and its second value is 200 against 80. In the third row 2 is disconnected, which leaves
  // 3.
  const Case cases[] = {
      {"only the host", {{0, 0, true, true, true}}, false, -1},
      {"lowest connection wins", {{0, 0, true, false, true}, {5, 80, false, false, true}, {2, 200, false, true, true}}, true, 2},
      {"disconnected peers are skipped", {{0, 0, true, false, true}, {2, 10, false, false, false}, {3, 10, false, false, true}}, true, 3},
      {"nobody left", {}, false, -1},
  };
  for (const Case& c : cases) {
    PeerInfo out;
    EXPECT_EQ(ChooseNewHost(c.peers, out), c.found) << c.what;
    // The chosen peer is compared only when one was found; the -1 in the other rows is never read.
    if (c.found) {
      EXPECT_EQ(out.connectionId, c.chosen) << c.what;
    }
  }
}

TEST(LayerHostMigration, HostKnowsItsConnectionsAndSaysWhetherItIsTheNewHost) {
  LocalMatchOptions o;
  o.clients = 2;
  o.prepare = [](Runtime& rt, int) { MakeTemplates(rt); };
  LocalMatch m(o);
  ASSERT_TRUE(m.StartAll());
  HostMigration* hm;
  {
    Runtime::Scope scope(m.host());
    hm = m.host().CreateObject("Migration")->AddComponent<HostMigration>();
  }
  PeerInfo info;
  // Starts as true so that the false expected below must have been written by the call.
  bool youAreNewHost = true;
  ASSERT_TRUE(hm->FindNewHost(info, youAreNewHost));
  EXPECT_EQ(info.connectionId, m.net(0).Connections().at(1));
  EXPECT_FALSE(youAreNewHost);
  // Replaces the host's own view with a given list. Peer 4 is the only candidate, and its fourth
  // value marks it as the local peer, so the answer turns from false to true.
  hm->SetKnownPeers({{0, 0, true, false, true}, {4, 0, false, true, true}});
  ASSERT_TRUE(hm->FindNewHost(info, youAreNewHost));
  EXPECT_TRUE(youAreNewHost);
}

}  // namespace
}  // namespace eng::net::layertest
