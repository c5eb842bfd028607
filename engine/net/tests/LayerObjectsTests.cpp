// Networked objects over both transports: spawning, player objects, synchronised variables,
// commands and calls, with a host and three clients.
#include <algorithm>

#include "engine/net/tests/LayerTestTypes.h"

namespace eng::net::layertest {
namespace {

using testing::LocalMatch;
using testing::LocalMatchOptions;
using testing::TransportKind;

// Each test builds its own match in which device 0 is the host and the higher numbers are clients.
// The host's objects are the reference: a test changes them through net(0) and then looks at the
// matching copy on each client.
class LayerObjects : public ::testing::TestWithParam<TransportKind> {
 protected:
  // GetParam() has a value only while a parameterised test runs, so the plain TESTs at the end of
  // the file fill in their options themselves. "Body" carries a Mover and no Health, so HealthOf
  // gives null for it.
  static LocalMatchOptions Options(int clients) {
    LocalMatchOptions o;
    o.clients = clients;
    o.transport = GetParam();
    o.prepare = [](Runtime& rt, int) { MakeTemplates(rt); };
    o.playerTemplate = "Player";
    o.spawnTemplates = {"Crate", "Body"};
    return o;
  }
  // The result belongs to the host's runtime. Pass it through CopyOn before comparing it with
  // anything on a client.
  static GameObject* PlayerOf(LocalMatch& m, int conn) { return m.net(0).PlayerForConnection(conn); }
  // The host's connection id for client device i (connections in join order after the host's 0).
  static int ConnOf(LocalMatch& m, int device) { return m.net(0).Connections().at(device); }
};

// The host takes connection 0 and has a player too, so three clients make four connections and
// four player objects.
TEST_P(LayerObjects, EveryClientGetsEveryPlayerAndKnowsWhichIsItsOwn) {
  LocalMatch m(Options(3));
  ASSERT_TRUE(m.StartAll());
  ASSERT_EQ(m.net(0).Connections().size(), 4u);
  ASSERT_TRUE(m.StepUntil([&] {
    for (int d = 1; d < 4; ++d) {
      if (m.net(d).SpawnedCount() != 4) return false;
    }
    return true;
  }));
  // Walks 4 devices by 4 connections, 16 pairs in all. `mine` is true for four of them, for
  // example device 2 with ConnOf(m, 2), and only there may the local-player and authority flags be
  // set.
  for (int d = 0; d < 4; ++d) {
    int locals = 0;
    for (int conn : m.net(0).Connections()) {
      GameObject* hostCopy = PlayerOf(m, conn);
      ASSERT_NE(hostCopy, nullptr);
      GameObject* here = d == 0 ? hostCopy : CopyOn(m, d, hostCopy);
      ASSERT_NE(here, nullptr) << "device " << d << " lacks the player of connection " << conn;
      auto* id = here->GetComponent<NetworkIdentity>();
      Health* h = HealthOf(here);
      bool mine = conn == ConnOf(m, d);
      EXPECT_EQ(id->isLocalPlayer(), mine) << "device " << d << " connection " << conn;
      EXPECT_EQ(id->hasAuthority(), mine) << "device " << d << " connection " << conn;
      // This holds on device 0 as well: the host is server and client at once, so its copies get
      // both start callbacks, once each.
      EXPECT_EQ(h->startedClient, 1);
      EXPECT_EQ(h->startedLocal, mine ? 1 : 0);
      EXPECT_EQ(h->startedServer, d == 0 ? 1 : 0);
      EXPECT_EQ(id->isServer(), d == 0);
      EXPECT_TRUE(id->isClient());
      if (d == 0) {
        EXPECT_EQ(id->connectionToClient(), conn);
      }
      locals += id->isLocalPlayer();
    }
    // Catches a device with no local player or with two, whichever connection the flag landed on.
    EXPECT_EQ(locals, 1) << "device " << d;
  }
}

TEST_P(LayerObjects, ChangedVariablesReachClientsAndRunHooksBeforeStoring) {
  LocalMatch m(Options(3));
  ASSERT_TRUE(m.StartAll());
  GameObject* crate = SpawnCrate(m);
  GameObject* player1 = PlayerOf(m, ConnOf(m, 1));
  ASSERT_TRUE(m.StepUntil([&] { return CopyOn(m, 3, crate) != nullptr; }));

  // One write for each kind of variable Health declares: integer, string, vector, object reference
  // and record. Only HP has a hook, so the hook count must end at one, not five.
  Health* h = HealthOf(crate);
  h->HP = 40;
  h->Label = "box";
  h->Spot = glm::vec3(1, 2, 3);
  h->Aim = Ref<GameObject>(player1);
  h->LastHit = HitRecord{glm::vec3(4, 5, 6), 9, 7};
  // The host's own hook ran at the write, seeing the old value in the field, once.
  ASSERT_EQ(h->hookCalls.size(), 1u);
  // OnHPChanged assigns HP itself, so the count of one also shows that this nested write did not
  // run the hook again. The 100 is HP's initial value.
  EXPECT_EQ(h->hookCalls[0].incoming, 40);
  EXPECT_EQ(h->hookCalls[0].fieldAtCall, 100);
  EXPECT_EQ(h->HP.Get(), 40);

  ASSERT_TRUE(m.StepUntil([&] {
    for (int d = 1; d < 4; ++d) {
      if (HealthOf(CopyOn(m, d, crate))->HP.Get() != 40) return false;
    }
    return true;
  }));
  for (int d = 1; d < 4; ++d) {
    Health* c = HealthOf(CopyOn(m, d, crate));
    ASSERT_EQ(c->hookCalls.size(), 1u) << "device " << d;
    EXPECT_EQ(c->hookCalls[0].incoming, 40);
    EXPECT_EQ(c->hookCalls[0].fieldAtCall, 100) << "the hook must run before the field is stored";
    EXPECT_EQ(c->Label.Get(), "box");
    EXPECT_EQ(c->Spot.Get(), glm::vec3(1, 2, 3));
    // Each runtime has its own objects, so the reference must resolve to this device's copy of
    // player 1 and not to the host's pointer.
    EXPECT_EQ(c->Aim.Get().Get(), CopyOn(m, d, player1));
    EXPECT_EQ(c->LastHit.Get(), (HitRecord{glm::vec3(4, 5, 6), 9, 7}));
  }

  // An unchanged write sends nothing; a client's own write stays local.
  uint64_t before = m.net(1).counters().messagesReceived;
  h->Label = "box";
  // The whole message counter is compared, so any other message counted during these three frames
  // would fail the check too.
  m.StepFrames(3);
  EXPECT_EQ(m.net(1).counters().messagesReceived, before);
  Health* c2 = HealthOf(CopyOn(m, 2, crate));
  // Device 2 now differs from everyone else. Both the host and client 1 are checked, because a
  // leaked write could show up on either.
  c2->HP = 5;
  m.StepFrames(3);
  EXPECT_EQ(h->HP.Get(), 40);
  EXPECT_EQ(HealthOf(CopyOn(m, 1, crate))->HP.Get(), 40);
}

// The host sends the objects it was told changed: one spawned this very frame, and one whose only
// earlier mark was a bit no variable owns.
TEST_P(LayerObjects, EveryChangedObjectIsSentWhateverElseWasMarked) {
  LocalMatch m(Options(2));
  ASSERT_TRUE(m.StartAll());
  GameObject* first = SpawnCrate(m, "First");
  GameObject* second = SpawnCrate(m, "Second");
  ASSERT_TRUE(m.StepUntil([&] { return CopyOn(m, 2, second) != nullptr; }));

  HealthOf(first)->SetDirtyBit(1u << 30);  // declared by no variable: nothing to send
  HealthOf(second)->HP = 70;
  // These frames let the stray mark on `first` be dealt with before its real change comes. HP = 30
  // then shows that the mark did not keep the object from being sent later.
  m.StepFrames(3);
  HealthOf(first)->HP = 30;
  GameObject* third = SpawnCrate(m, "Third");
  HealthOf(third)->Label = "late";  // after its spawn message, in the same frame
  // Only `third` is waited for. The HP of 30 was written before its label in the same frame, and
  // the 70 three frames earlier, so both are expected to have arrived by then.
  ASSERT_TRUE(m.StepUntil([&] {
    for (int d = 1; d <= 2; ++d) {
      GameObject* copy = CopyOn(m, d, third);
      if (!copy || HealthOf(copy)->Label.Get() != "late") return false;
    }
    return true;
  }));
  for (int d = 1; d <= 2; ++d) {
    EXPECT_EQ(HealthOf(CopyOn(m, d, first))->HP.Get(), 30) << "device " << d;
    EXPECT_EQ(HealthOf(CopyOn(m, d, second))->HP.Get(), 70) << "device " << d;
  }
}

TEST_P(LayerObjects, LateJoinerSeesCurrentStateWithoutHooks) {
  LocalMatch m(Options(3));
  // The devices start one by one instead of through StartAll, so that client 2 joins after the
  // changes. Device 3 is part of the match but never starts.
  ASSERT_TRUE(m.StartHost());
  ASSERT_TRUE(m.StartClient(1));
  ASSERT_TRUE(m.StepUntil([&] { return m.net(1).clientReady() && m.net(0).Connections().size() == 2; }));
  GameObject* crate = SpawnCrate(m);
  GameObject* other = SpawnCrate(m, "Other");
  Health* h = HealthOf(crate);
  h->HP = 0;
  h->Label = "dead";
  h->Aim = Ref<GameObject>(other);  // spawned after the crate: the reference must still resolve
  m.StepFrames(5);
  // Client 1 was present for the change and ran the hook once. The late joiner gets the same value
  // as initial state, and its hook list must stay empty.
  ASSERT_EQ(HealthOf(CopyOn(m, 1, crate))->hookCalls.size(), 1u);

  ASSERT_TRUE(m.StartClient(2));
  ASSERT_TRUE(m.StepUntil([&] { return CopyOn(m, 2, crate) != nullptr && CopyOn(m, 2, other) != nullptr; }));
  m.StepFrames(3);
  Health* late = HealthOf(CopyOn(m, 2, crate));
  EXPECT_EQ(late->HP.Get(), 0);
  EXPECT_EQ(late->Label.Get(), "dead");
  EXPECT_TRUE(late->hookCalls.empty());
  EXPECT_EQ(late->Aim.Get().Get(), CopyOn(m, 2, other));
  EXPECT_EQ(late->startedClient, 1);
}

TEST_P(LayerObjects, CommandsRunOnTheHostOnlyFromTheOwner) {
  LocalMatch m(Options(3));
  ASSERT_TRUE(m.StartAll());
  int conn1 = ConnOf(m, 1);
  GameObject* p1 = PlayerOf(m, conn1);
  GameObject* p2 = PlayerOf(m, ConnOf(m, 2));
  // Client 1 needs a copy of player 2 before it can try a command on it.
  ASSERT_TRUE(m.StepUntil([&] { return CopyOn(m, 1, p2) != nullptr; }));

  // In the order sent, with typed arguments and the sender's connection.
  Health* own = HealthOf(CopyOn(m, 1, p1));
  // The text goes in once as a literal and once as std::string, and both must reach the handler as
  // the same type. CmdHit sits between the two, so the order is checked across different handlers.
  own->Command(&Health::CmdSay, "a", 1);
  own->Command(&Health::CmdHit, HitRecord{glm::vec3(0), 33, 4});
  own->Command(&Health::CmdSay, std::string("b"), 2);
  // A command on somebody else's object is refused on the host.
  HealthOf(CopyOn(m, 1, p2))->Command(&Health::CmdSay, "steal", 3);
  // The refused command was sent last, so its refusal is the sign that the three before it should
  // have been handled.
  ASSERT_TRUE(m.StepUntil([&] { return m.net(0).counters().refusedCommands == 1; }));
  m.StepFrames(2);
  EXPECT_EQ(HealthOf(p1)->heard, (std::vector<std::string>{"cmd a 1", "cmdhit 33 4", "cmd b 2"}));
  EXPECT_EQ(HealthOf(p1)->senders, (std::vector<int>{conn1, conn1, conn1}));
  EXPECT_TRUE(HealthOf(p2)->heard.empty());
  EXPECT_TRUE(m.host().log().Contains("does not own", LogLevel::Warning));

  // On the host a command runs at once, from connection 0.
  Health* hostPlayer = HealthOf(PlayerOf(m, 0));
  // No frame is stepped before the check, so a command that was queued instead of run directly
  // would fail here.
  hostPlayer->Command(&Health::CmdSay, "now", 0);
  ASSERT_EQ(hostPlayer->heard.size(), 1u);
  EXPECT_EQ(hostPlayer->senders.back(), 0);

  // An undeclared handler is never sent.
  own->Command(&Health::Undeclared, 1);
  EXPECT_TRUE(m.client(1).log().Contains("never declared", LogLevel::Warning));
}

TEST_P(LayerObjects, CallsToAllRunEverywhereAndCallsToOneOnlyThere) {
  LocalMatch m(Options(3));
  ASSERT_TRUE(m.StartAll());
  GameObject* crate = SpawnCrate(m);
  GameObject* p3 = PlayerOf(m, ConnOf(m, 3));
  ASSERT_TRUE(m.StepUntil([&] { return CopyOn(m, 3, crate) != nullptr; }));
  Health* h = HealthOf(crate);
  // The handler writes the net id of the object it was given. That id is the same on every device,
  // so one expected string serves them all, while a reference that did not resolve would read
  // "none".
  const std::string shout = "rpc boom " + std::to_string(p3->GetComponent<NetworkIdentity>()->netId());
  h->RpcAll(&Health::RpcShout, "boom", Ref<GameObject>(p3));
  EXPECT_EQ(h->heard, (std::vector<std::string>{shout})) << "runs on the host at once";
  // The host must not hear "psst", which is addressed to client 2 alone. The call to connection 0
  // runs at once, as the next check reads it without a step.
  h->Target(ConnOf(m, 2), &Health::TargetWhisper, "psst");
  h->Target(0, &Health::TargetWhisper, "host");
  EXPECT_EQ(h->heard.back(), "target host");
  ASSERT_TRUE(m.StepUntil([&] { return HealthOf(CopyOn(m, 2, crate))->heard.size() == 2; }));
  // Client 2 has its two entries by now. The extra frames give a whisper sent to the wrong client
  // time to show up on devices 1 and 3.
  m.StepFrames(3);
  for (int d = 1; d < 4; ++d) {
    std::vector<std::string> expected = {shout};
    if (d == 2) expected.push_back("target psst");
    EXPECT_EQ(HealthOf(CopyOn(m, d, crate))->heard, expected) << "device " << d;
  }
  // Clients may not call clients.
  HealthOf(CopyOn(m, 1, crate))->RpcAll(&Health::RpcShout, "no", Ref<GameObject>());
  m.StepFrames(3);
  EXPECT_EQ(HealthOf(CopyOn(m, 2, crate))->heard.size(), 2u);
}

TEST_P(LayerObjects, DestroyOnTheHostRemovesEveryCopy) {
  LocalMatch m(Options(2));
  ASSERT_TRUE(m.StartAll());
  GameObject* crate = SpawnCrate(m);
  ASSERT_TRUE(m.StepUntil([&] { return CopyOn(m, 2, crate) != nullptr; }));
  // The id is read before Destroy, since the object must not be used afterwards.
  uint32_t id = crate->GetComponent<NetworkIdentity>()->netId();
  m.net(0).Destroy(*crate);
  ASSERT_TRUE(m.StepUntil([&] { return !m.net(1).FindLocalObject(id) && !m.net(2).FindLocalObject(id); }));
  m.StepFrames(2);
  EXPECT_EQ(m.net(0).FindLocalObject(id), nullptr);
  for (int d = 1; d < 3; ++d) {
    int left = 0;
    // Counting by name instead of net id also finds a copy that was taken out of the id lookup but
    // never destroyed.
    for (auto& o : m.device(d).objects()) left += o->IsAlive() && o->name == "Crate";
    EXPECT_EQ(left, 0) << "device " << d;
  }
}

TEST_P(LayerObjects, HostReplacesAConnectionsPlayerObject) {
  LocalMatch m(Options(2));
  ASSERT_TRUE(m.StartAll());
  int conn1 = ConnOf(m, 1);
  GameObject* oldPlayer = PlayerOf(m, conn1);
  GameObject* body;
  {
    Runtime::Scope scope(m.host());
    // The object is deliberately not spawned here: replacing the player has to spawn it, or the
    // waits below never see a copy on the clients.
    body = m.host().Instantiate(m.host().templates().Find("Crate"), glm::vec3(0), glm::quat(1, 0, 0, 0));
  }
  // The refusal must leave both the connection and `body` untouched, because the replacement right
  // after uses them.
  EXPECT_FALSE(m.net(0).AddPlayerForConnection(conn1, *body)) << "a connection has one player object";
  ASSERT_TRUE(m.net(0).ReplacePlayerForConnection(conn1, *body));
  EXPECT_EQ(PlayerOf(m, conn1), body);
  ASSERT_TRUE(m.StepUntil([&] {
    GameObject* copy = CopyOn(m, 1, body);
    return copy && copy->GetComponent<NetworkIdentity>()->isLocalPlayer();
  }));
  GameObject* newCopy = CopyOn(m, 1, body);
  GameObject* oldCopy = CopyOn(m, 1, oldPlayer);
  ASSERT_NE(oldCopy, nullptr);
  // The old player object stays in the game on the clients and only stops being the local player.
  EXPECT_FALSE(oldCopy->GetComponent<NetworkIdentity>()->isLocalPlayer());
  EXPECT_EQ(HealthOf(newCopy)->startedLocal, 1);
  EXPECT_FALSE(CopyOn(m, 2, body)->GetComponent<NetworkIdentity>()->isLocalPlayer());

  // Both commands come from the same client, so ownership of the object decides: the new player
  // accepts its command and the old one refuses.
  HealthOf(newCopy)->Command(&Health::CmdSay, "new", 1);
  HealthOf(oldCopy)->Command(&Health::CmdSay, "old", 1);
  ASSERT_TRUE(m.StepUntil([&] { return HealthOf(body)->heard.size() == 1 && m.net(0).counters().refusedCommands == 1; }));
  EXPECT_TRUE(HealthOf(oldPlayer)->heard.empty());
}

TEST_P(LayerObjects, SinglePlayerHostRefusesASecondConnection) {
  LocalMatchOptions o = Options(1);
  // The host's own connection 0 fills the single place, so the first real client is already one
  // too many.
  o.maxConnections = 1;
  LocalMatch m(o);
  ASSERT_TRUE(m.StartHost());
  EXPECT_NE(m.net(0).PlayerForConnection(0), nullptr) << "the host is its own player";
  // Starting succeeds even though the host will refuse: the refusal only comes with the host's
  // answer, hence the wait for the client to go inactive.
  ASSERT_TRUE(m.StartClient(1));
  ASSERT_TRUE(m.StepUntil([&] { return !m.net(1).active(); }, 3000));
  EXPECT_EQ(m.net(1).lastDisconnectReason(), DisconnectReason::RefusedFull);
  EXPECT_EQ(m.net(0).Connections(), std::vector<int>{0});
  EXPECT_FALSE(m.net(1).clientConnected());
}

TEST_P(LayerObjects, DisconnectedClientsObjectsLeaveWithIt) {
  LocalMatch m(Options(2));
  ASSERT_TRUE(m.StartAll());
  int conn2 = ConnOf(m, 2);
  GameObject* p2 = PlayerOf(m, conn2);
  uint32_t id = p2->GetComponent<NetworkIdentity>()->netId();
  {
    Runtime::Scope scope(m.client(2));
    m.manager(2).StopClient();
  }
  // Three connections drop to two, the host and client 1. Client 1 must also lose its copy of the
  // player who left.
  ASSERT_TRUE(m.StepUntil([&] { return m.net(0).Connections().size() == 2 && !m.net(1).FindLocalObject(id); }, 3000));
  EXPECT_EQ(m.net(0).FindLocalObject(id), nullptr);
  EXPECT_EQ(m.net(2).SpawnedCount(), 0u);
}

TEST(LayerSyncVars, HostWritesRunHooksEvenBeforeSpawnAndFieldCopiesAreWrites) {
  LocalMatchOptions o;
  o.clients = 0;
  o.prepare = [](Runtime& rt, int) { MakeTemplates(rt); };
  o.spawnTemplates = {"Crate"};
  LocalMatch m(o);
  ASSERT_TRUE(m.StartHost());
  Runtime::Scope scope(m.host());
  GameObject* a = m.host().Instantiate(m.host().templates().Find("Crate"), glm::vec3(0), glm::quat(1, 0, 0, 0));
  Health* h = HealthOf(a);
  h->HP = 10;  // the player spawner sets fields like this before handing the object out
  ASSERT_EQ(h->hookCalls.size(), 1u);
  EXPECT_EQ(h->hookCalls[0].fieldAtCall, 100);
  m.net(0).Spawn(*a);
  GameObject* b = SpawnCrate(m, "B");
  HealthOf(b)->Label = "copied";
  // Drops the mark left by HP, so that the value 2 below can only be the bit of Label.
  h->ClearDirtyBits();
  h->Label = HealthOf(b)->Label;  // one live field into another is a write like any other
  EXPECT_TRUE(h->Label == "copied");
  EXPECT_EQ(h->DirtyBits(), 2u);
  // At this point `a` has HP 10 and Label still marked. The clone must show the 10 but no marks of
  // its own.
  GameObject* clone = m.host().Instantiate(*a);  // copies take the value, not the binding
  EXPECT_EQ(HealthOf(clone)->HP.Get(), 10);
  EXPECT_EQ(HealthOf(clone)->DirtyBits(), 0u);
}

TEST(LayerLimits, AnObjectTooBigToSendIsNotCountedAsSentAndExtraComponentsAreReported) {
  LocalMatchOptions o;
  o.clients = 1;
  o.prepare = [](Runtime& rt, int) { MakeTemplates(rt); };
  o.spawnTemplates = {"Crate"};
  LocalMatch m(o);
  ASSERT_TRUE(m.StartAll());
  Runtime::Scope scope(m.host());
  GameObject* big = m.host().Instantiate(m.host().templates().Find("Crate"), glm::vec3(0), glm::quat(1, 0, 0, 0));
  big->name = "Big";
  // The template already has one Health, so 32 more make 33, one above the limit named in the log.
  for (int i = 0; i < 32; ++i) big->AddComponent<Health>();
  for (Health* h : big->GetComponents<Health>()) h->Label = std::string(7000, 'x');  // 33 x 7000 B > one message
  m.net(0).Spawn(*big);
  EXPECT_TRUE(m.host().log().Contains("has 33 networked components; only the first 32", LogLevel::Error));
  EXPECT_TRUE(m.host().log().Contains("Spawn message too long", LogLevel::Error));
  m.StepFrames(5);
  // An update for an object the client does not know would raise this counter, so it is noted
  // before the change and compared after.
  const uint64_t unknownBefore = m.net(1).counters().unknownNetIds;
  // Later changes are not sent to a client that never received the object.
  big->GetComponent<Health>()->Label = "small";
  m.StepFrames(5);
  EXPECT_EQ(m.net(1).counters().unknownNetIds, unknownBefore);
  EXPECT_EQ(CopyOn(m, 1, big), nullptr);
}

// Runs every TEST_P above once per transport. The transport's name becomes part of the test's
// name, so a failure shows which one it was.
INSTANTIATE_TEST_SUITE_P(Transports, LayerObjects, ::testing::Values(TransportKind::Memory, TransportKind::Enet),
                         [](const auto& info) { return std::string(testing::ToString(info.param)); });

}  // namespace
}  // namespace eng::net::layertest
