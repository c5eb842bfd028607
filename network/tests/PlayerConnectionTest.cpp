// Joining a world: each connection's connector tells the host who the player is and asks for a
// character; the host makes it at a spawn point with the player's identity and hands it to the
// connection. A host and clients in one process on the in-memory network.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tests/FakeMatchMaker.h"
#include "economy/ShopTopTier.h"
#include "network/GameNetwork.h"
#include "network/NetworkSyncObject.h"
#include "network/PlayerManager.h"
#include "network/PlayerSeams.h"
#include "network/tests/SpawnMatch.h"

namespace game {
namespace {

using namespace game::testing;

// The shared player list's side: who the host was told about.
class InfoBoardProbe : public eng::Behaviour, public PlayerInfoBoard {
 public:
  VK_COMPONENT(InfoBoardProbe)
  std::vector<std::string> told;
  // The fields are joined with single spaces in the order they arrive, so a test can compare a
  // whole call with one string.
  void UpdatePlayerInfo(int id, int dead, const std::string& username, const std::string& team,
                        const std::string& gamekey) override {
    told.push_back(std::to_string(id) + " " + std::to_string(dead) + " " + username + " " + team + " " + gamekey);
  }
};

// Counts the connectors on one device, its own and the copies of other players' connectors alike.
size_t Connectors(eng::Runtime& rt) { return rt.FindObjectsOfType<PlayerConnector>().size(); }

TEST(PlayerConnection, EveryConnectionGetsItsCharacterWithItsOwnIdentityAtASpawnPoint) {
  // Without options the match has three devices: the host as device 0 and clients 1 and 2. Each
  // one has a local player, the host included.
  auto match = MakeMatch({});
  ASSERT_TRUE(match->StartAll());
  std::vector<int> connectIds;
  for (int i = 0; i < match->deviceCount(); ++i) {
    auto* connector = match->device(i).FindObjectOfType<PlayerConnector>();
    ASSERT_NE(connector, nullptr) << "device " << i << " joined with its connector";
  }
  // Characters arrive at different frames on different devices, so the wait ends only when each
  // device has its own.
  ASSERT_TRUE(match->StepUntil([&] {
    for (int i = 0; i < match->deviceCount(); ++i)
      if (!LocalCharacter(match->device(i))) return false;
    return true;
  }));
  // A device having its own character does not mean it has the others' yet. These frames let the
  // remaining copies and values arrive before they are counted.
  match->StepFrames(5);

  std::set<int> ids;
  for (int i = 0; i < match->deviceCount(); ++i) {
    SCOPED_TRACE(i);
    eng::Runtime& rt = match->device(i);
    CharacterSystem* mine = LocalCharacter(rt);
    // The expected identity follows from the device index: device 1 is "device-1", "player1" and
    // "key-1". A character given to the wrong connection would show another index here.
    EXPECT_EQ(mine->UserID.Get(), "device-" + std::to_string(i));
    EXPECT_EQ(mine->UserName.Get(), "player" + std::to_string(i));
    EXPECT_EQ(mine->CharacterKey.Get(), "key-" + std::to_string(i));
    EXPECT_EQ(mine->Team.Get(), 0);
    // -1 is the number of an object that has not been given one.
    EXPECT_NE(mine->NetID.Get(), -1);
    EXPECT_EQ(rt.FindObjectOfType<GameManager>()->PlayerNetID, mine->NetID.Get())
        << "the connector handed its number to the game manager";
    // The spawn points lie at x 10 and x -10. Either will do, since no point was asked for, and
    // half a unit leaves room for small movement.
    const float x = mine->transform().position().x;
    EXPECT_TRUE(std::abs(x - 10.0f) < 0.5f || std::abs(x + 10.0f) < 0.5f) << x;
    EXPECT_EQ(Connectors(rt), 0u) << "the connector is gone everywhere";
    // Each device holds a body for each of the three players, not only its own.
    EXPECT_EQ(rt.FindObjectsOfType<CharacterSystem>().size(), 3u);
    EXPECT_EQ(rt.FindObjectOfType<PlayerManager>()->PlayingCharacter.Get(), mine);
    ids.insert(mine->NetID.Get());
  }
  EXPECT_EQ(ids.size(), 3u) << "each connection's character carries its own connection number";
  // The host logs these once per connection, and its own local player counts as one: three in all.
  EXPECT_EQ(match->host().log().Count("has connect to the server"), 3);
  EXPECT_EQ(match->host().log().Count("AQUI"), 3);
  for (int i = 0; i < match->deviceCount(); ++i) {
    // Host and clients run in one process but keep separate stores, so a key written on the wrong
    // device would show up here.
    EXPECT_EQ(match->device(i).store().GetString("PlayerK"), "key-" + std::to_string(i)) << "its own, on its own device";
  }
  // On the host, the player object of each connection must now be the character and no longer the
  // connector it joined with.
  for (int conn : match->net(0).Connections()) {
    eng::GameObject* player = match->net(0).PlayerForConnection(conn);
    ASSERT_NE(player, nullptr);
    EXPECT_NE(player->GetComponent<CharacterSystem>(), nullptr);
  }
  // A refusal means a fault or a cheat: an honest join has none, on any machine.
  for (int i = 0; i < match->deviceCount(); ++i) {
    EXPECT_EQ(match->net(i).counters().TotalDropped(), 0u) << "device " << i;
    EXPECT_EQ(match->device(i).log().Count("dropped"), 0) << "device " << i;
  }
}

// Each device's bought upgrades go with its join and show on its body on every machine; what no shop
// sells is held to the top tier (and counted: only a changed store holds it).
TEST(PlayerConnection, EachPlayersUpgradesTravelWithItsJoin) {
  auto match = MakeMatch({});
  // The stores are filled before the match starts because the upgrades are read and sent as part
  // of joining. Client 1 holds values that pass unchanged, client 2 values above the top tier in
  // all three.
  match->client(1).store().SetInt("Vida", 150);
  match->client(1).store().SetFloat("Velocidade", 2.5f);
  match->client(1).store().SetInt("Damage", 4);
  match->client(2).store().SetInt("Vida", 250);
  match->client(2).store().SetFloat("Velocidade", 40.0f);
  match->client(2).store().SetInt("Damage", 200);
  ASSERT_TRUE(match->StartAll());
  ASSERT_TRUE(match->StepUntil([&] {
    for (int i = 0; i < match->deviceCount(); ++i)
      if (!LocalCharacter(match->device(i))) return false;
    return true;
  }));
  match->StepFrames(5);
  // What the bodies must show, indexed by the device that owns the body.
  struct Expected {
    int hpmax;
    float speed;
    int dano;
  };
  // Device 0 bought nothing and keeps the base values 100, 2.0 and 0. Device 1 gets what it
  // stored. Device 2 stored 250, 40.0 and 200 and is held to the top tier constants.
  const Expected expected[] = {{100, 2.0f, 0}, {150, 2.5f, 4}, {kTopTierVida, kTopTierVelocidade, kTopTierDamage}};
  for (int owner = 0; owner < 3; ++owner) {
    const int netId = LocalCharacter(match->device(owner))->NetID.Get();
    for (int i = 0; i < match->deviceCount(); ++i) {
      for (CharacterSystem* body : match->device(i).FindObjectsOfType<CharacterSystem>()) {
        // Each device holds three bodies, so the owner's is picked by its number, which is the
        // same on all devices. Pointers cannot be used for this: each runtime has its own copy.
        if (body->NetID.Get() != netId) continue;
        SCOPED_TRACE("body of device " + std::to_string(owner) + " on device " + std::to_string(i));
        EXPECT_EQ(body->HPmax, expected[owner].hpmax);
        // Current health has to start at the raised maximum, not at the base 100.
        EXPECT_EQ(body->HP.Get(), expected[owner].hpmax);
        EXPECT_FLOAT_EQ(body->GetCurrentMoveSpeed(), expected[owner].speed);
        // Dano is compared on the host's copy only; the clients' copies are not held to it.
        if (i == 0) EXPECT_EQ(body->Dano, expected[owner].dano);
      }
    }
  }
  // Three values out of range in one store count as a single refusal, so client 2 adds one and the
  // other two devices add none.
  EXPECT_EQ(match->net(0).counters().refusedRequests, 1u);
  EXPECT_TRUE(match->host().log().Contains("command CmdTellServerMyUpgrades from connection", eng::LogLevel::Warning));
}

// Over UDP: a host with the default settings listens on every interface, so a client reaches it on
// another loopback address than the one it would pick for itself, and plays.
TEST(PlayerConnection, AHostWithDefaultSettingsIsJoinedOnAnotherAddress) {
  auto match = MakeMatch({.clients = 1, .enet = true});
  // Set before StartAll, because the client uses the address when it connects.
  match->manager(1).networkAddress = "127.0.0.2";
  ASSERT_TRUE(match->StartAll());
  ASSERT_TRUE(match->StepUntil([&] { return LocalCharacter(match->client(1)) && LocalCharacter(match->host()); }));
  match->StepFrames(5);
  // The host's own local connection and the client's.
  EXPECT_EQ(match->net(0).Connections().size(), 2u);
  for (int i = 0; i < match->deviceCount(); ++i) {
    EXPECT_EQ(match->net(i).counters().TotalDropped(), 0u) << "device " << i;
    EXPECT_EQ(match->device(i).log().Count("dropped"), 0) << "device " << i;
  }
}

// Over UDP: a private match's host checks the password itself, so a player that learned the address
// but not the password is refused and sent away, while one with it plays.
TEST(PlayerConnection, AHostOfAPrivateMatchRefusesAWrongPasswordItself) {
  auto match = MakeMatch({.clients = 2, .enet = true});
  auto* network = match->host().FindObjectOfType<GameNetwork>();
  auto matchMaker = std::make_shared<FakeMatchMaker>();
  {
    // Calls into a device's objects from a test are made inside a Scope of that device's runtime,
    // since several runtimes share the process. The braces end the scope before the match is
    // stepped.
    eng::Runtime::Scope scope(match->host());
    network->SetMatchMaker(matchMaker);
    // The password has to be in place before HostGame, which opens the private match.
    network->HostPassword = "s3cret";
    network->HostGame("world", true);
    ASSERT_EQ(matchMaker->creates.size(), 1u);
    // The fake service keeps the request until the test answers it. Only with this answer is the
    // host expected to be up, which is asserted right after the scope.
    matchMaker->creates[0].answer(true, "", MatchInfo{42, 0, 0, ""});
  }
  ASSERT_TRUE(match->net(0).active());
  // One client has the host's password and the other a wrong one. Both are set before the clients
  // start, as the password goes along with the join.
  match->client(1).FindObjectOfType<GameNetwork>()->JoinPassword = "s3cret";
  match->client(2).FindObjectOfType<GameNetwork>()->JoinPassword = "guess";
  // The host is already running through HostGame, so the clients are started one at a time instead
  // of with StartAll.
  ASSERT_TRUE(match->StartClient(1));
  ASSERT_TRUE(match->StartClient(2));
  ASSERT_TRUE(match->StepUntil([&] { return LocalCharacter(match->client(1)) != nullptr; }));
  // Being sent away may show as a stopped network or as a lost connection, so either ends the
  // wait.
  ASSERT_TRUE(match->StepUntil([&] { return !match->net(2).active() || !match->net(2).clientConnected(); }));
  // Extra frames, so that a character made late for the refused player would still be caught
  // below.
  match->StepFrames(10);
  EXPECT_EQ(LocalCharacter(match->client(2)), nullptr);
  EXPECT_EQ(match->host().FindObjectsOfType<CharacterSystem>().size(), 2u) << "the host's and the right password's";
  EXPECT_EQ(match->net(0).counters().refusedRequests, 1u);
  EXPECT_TRUE(match->host().log().Contains("wrong password for this private match", eng::LogLevel::Warning));
  EXPECT_FALSE(match->host().log().Contains("guess")) << "a password is never logged";
}

TEST(PlayerConnection, TheHostTellsThePlayerListWhoJoined) {
  // Registered before the match is made, so that the probe can be added as a component later.
  eng::RegisterType<InfoBoardProbe>();
  auto match = MakeMatch({.clients = 1});
  {
    eng::Runtime::Scope scope(match->host());
    ASSERT_TRUE(match->StartHost());
  }
  match->StepFrames(2);
  // The probe goes on the shared network object once the host has made it and before the client
  // joins, so the client's join is the call it has to catch.
  auto* shared = match->host().FindObjectOfType<NetworkSyncObject>();
  ASSERT_NE(shared, nullptr);
  auto* board = shared->gameObject().AddComponent<InfoBoardProbe>();
  ASSERT_TRUE(match->StartClient(1));
  ASSERT_TRUE(match->StepUntil([&] { return LocalCharacter(match->client(1)) != nullptr; }));
  ASSERT_FALSE(board->told.empty());
  // The number is known only after the join, so the expected line is put together from it. With
  // number 1 it would be "1 0 player1 red " followed by the game key version.
  const int clientId = LocalCharacter(match->client(1))->NetID.Get();
  EXPECT_EQ(board->told.back(),
            std::to_string(clientId) + " 0 player1 red " + Quarnel(match->client(1)).GameKeyVersion);
}

TEST(PlayerConnection, AnUnknownPresetMakesNothingAndLeavesTheConnectionWithoutAPlayer) {
  // One preset index per device: the host and client 2 ask for preset 0, client 1 for preset 5,
  // which does not exist.
  auto match = MakeMatch({.clients = 2, .characterIndex = {0, 5, 0}});
  ASSERT_TRUE(match->StartAll());
  // Client 2 getting its character shows that the host makes characters normally, so client 1's
  // missing one is due to its preset.
  ASSERT_TRUE(match->StepUntil([&] { return LocalCharacter(match->client(2)) != nullptr; }));
  match->StepFrames(100);  // past the connector's delay several times over
  EXPECT_EQ(LocalCharacter(match->client(1)), nullptr);
  EXPECT_EQ(Connectors(match->client(1)), 0u) << "the connector went with its one request";
  // The host's own and client 2's.
  EXPECT_EQ(match->host().FindObjectsOfType<CharacterSystem>().size(), 2u);
  EXPECT_EQ(match->host().log().Count("AQUI"), 2);
  EXPECT_TRUE(match->host().log().Contains("no character could be made for connection", eng::LogLevel::Warning));

  // The player is not left in a world without a body: after the time-out its device leaves.
  EXPECT_TRUE(match->net(1).active());
  // Turns the time-out into frames of 0.02 s and adds ten to spare. A time-out of 10 s, for
  // example, would give 510 frames.
  match->StepFrames(static_cast<int>(PlayerManager::kSpawnTimeoutSeconds / 0.02) + 10);
  EXPECT_FALSE(match->net(1).active());
  EXPECT_TRUE(match->client(1).log().Contains("the host made no character", eng::LogLevel::Warning));
  EXPECT_TRUE(match->net(2).active()) << "the player with a character plays on";
}

// The connectors of this match ask only when told; returns the client's connector.
PlayerConnector* ManualConnector(eng::net::testing::LocalMatch& match, int device) {
  PlayerConnector* connector = nullptr;
  // A device also holds copies of other players' connectors, so only the local player's is taken.
  // Its number starts at -1 and arrives a little later, so the wait covers that too. If the wait
  // fails the result is null, which callers check before using it.
  EXPECT_TRUE(match.StepUntil([&] {
    for (PlayerConnector* c : match.device(device).FindObjectsOfType<PlayerConnector>())
      if (c->isLocalPlayer() && c->ConnectID.Get() != -1) connector = c;
    return connector != nullptr;
  }));
  return connector;
}

TEST(PlayerConnection, RequestWithTeamPlacesTheCharacterAtTheNumberedPointInThatTeam) {
  auto match = MakeMatch({.clients = 1, .autoSpawn = false});
  ASSERT_TRUE(match->StartAll());
  PlayerConnector* connector = ManualConnector(*match, 1);
  ASSERT_NE(connector, nullptr);
  // Long enough that a connector with AutoSpawn would have asked by itself.
  match->StepFrames(100);
  EXPECT_EQ(LocalCharacter(match->client(1)), nullptr) << "nothing is asked for without AutoSpawn";
  {
    eng::Runtime::Scope scope(match->client(1));
    // The first argument is the team and the second the number of the spawn point, both checked
    // below.
    connector->RequestSpawnWithTeam(3, 0);
  }
  ASSERT_TRUE(match->StepUntil([&] { return LocalCharacter(match->client(1)) != nullptr; }));
  CharacterSystem* mine = LocalCharacter(match->client(1));
  EXPECT_EQ(mine->Team.Get(), 3);
  // Points are chosen by their own number, not by their place in the search: number 0 is the one
  // at x -10.
  EXPECT_NEAR(mine->transform().position().x, -10.0f, 0.5f) << "the point numbered 0, found second";
}

TEST(PlayerConnection, TheHostTrustsNoClaimedIdentityNorASecondRequest) {
  // Without AutoSpawn the only requests are those the test sends, so the bodies on the host can be
  // counted exactly.
  auto match = MakeMatch({.clients = 2, .autoSpawn = false});
  ASSERT_TRUE(match->StartAll());
  PlayerConnector* other = ManualConnector(*match, 2);
  PlayerConnector* cheat = ManualConnector(*match, 1);
  ASSERT_TRUE(other && cheat);
  const int otherId = other->ConnectID.Get();
  const int cheatId = cheat->ConnectID.Get();  // the connector is gone once its character is made
  {
    eng::Runtime::Scope scope(match->client(1));
    // Claims the other player's number, twice, before the host's answer can arrive.
    for (int i = 0; i < 2; ++i) {
      // The command is sent directly instead of through RequestSpawn, which lets the test choose
      // the claimed number. Both go out within one scope with no frame between them, so the second
      // is sent while the connector still exists.
      cheat->Command(&PlayerConnector::CmdRequestSpawnPlayer, glm::vec3(0.0f), otherId, std::string("device-1"),
                     std::string("player1"), 0, std::string("key-1"), -1);
    }
  }
  ASSERT_TRUE(match->StepUntil([&] { return LocalCharacter(match->client(1)) != nullptr; }));
  match->StepFrames(10);
  // Neither the host nor client 2 asked for a character, so the single body comes from the first
  // of the two requests.
  EXPECT_EQ(match->host().FindObjectsOfType<CharacterSystem>().size(), 1u) << "one character per connector";
  // The host gives the body the number of the connection the command came from, not the one
  // written in the command.
  EXPECT_EQ(LocalCharacter(match->client(1))->NetID.Get(), cheatId);
  EXPECT_NE(LocalCharacter(match->client(1))->NetID.Get(), otherId);
  EXPECT_GE(match->host().log().Count("claimed id"), 1);
}

// Texts that would break the shared texts and save keys, and a user id another live connection plays,
// are refused, logged and counted; nothing is made for them.
TEST(PlayerConnection, TheHostRefusesBadPlayerTextsAndATakenUserId) {
  auto match = MakeMatch({.clients = 2, .autoSpawn = false});
  ASSERT_TRUE(match->StartAll());
  PlayerConnector* honest = ManualConnector(*match, 2);
  PlayerConnector* cheat = ManualConnector(*match, 1);
  ASSERT_TRUE(honest && cheat);
  {
    eng::Runtime::Scope scope(match->client(2));
    // Client 2 has to be playing first, otherwise "device-2" would not be taken when the last case
    // claims it.
    honest->RequestSpawn(-1);
  }
  ASSERT_TRUE(match->StepUntil([&] { return LocalCharacter(match->client(2)) != nullptr; }));
  struct Case {
    const char* why;
    std::string userid, name, key;
  };
  // Each case changes one text of the valid set "device-1", "player1", "key-1", so a refusal can
  // only come from that text.
  const std::vector<Case> cases{
      {"too long", "device-1", std::string(65, 'a'), "key-1"},
      {"a separator", "device-1", "player1", "key|1"},
      {"markup", "device-1", "<b>player1", "key-1"},
      {"a control character", "device-1\n", "player1", "key-1"},
      {"another live connection's user id", "device-2", "player1", "key-1"},
  };
  for (const Case& c : cases) {
    // Read anew for each case, so that exactly one refusal per case is checked and not just a
    // total.
    const uint64_t before = match->net(0).counters().refusedRequests;
    {
      eng::Runtime::Scope scope(match->client(1));
      // The same connector is used for each case, and its real number is sent, so the number is
      // not what gets refused.
      cheat->Command(&PlayerConnector::CmdRequestSpawnPlayer, glm::vec3(0.0f), cheat->ConnectID.Get(), c.userid,
                     c.name, 0, c.key, -1);
    }
    match->StepFrames(5);
    EXPECT_EQ(match->net(0).counters().refusedRequests, before + 1) << c.why;
    // The one body is client 2's; a refused request must not leave a new one behind.
    EXPECT_EQ(match->host().FindObjectsOfType<CharacterSystem>().size(), 1u) << c.why;
  }
  EXPECT_TRUE(match->host().log().Contains("command CmdRequestSpawnPlayer from connection", eng::LogLevel::Warning));
  // The same texts at their limit are fine.
  {
    eng::Runtime::Scope scope(match->client(1));
    // 64 letters pass where 65 were refused. That this request succeeds also shows that the
    // refused ones did not use up the connector's single request.
    cheat->Command(&PlayerConnector::CmdRequestSpawnPlayer, glm::vec3(0.0f), cheat->ConnectID.Get(),
                   std::string("device-1"), std::string(64, 'a'), 0, std::string("key-1"), -1);
  }
  EXPECT_TRUE(match->StepUntil([&] { return LocalCharacter(match->client(1)) != nullptr; }));
}

TEST(PlayerConnection, ABodyClaimingTheHostsUserIdDoesNotBecomeTheHostsPlayer) {
  auto match = MakeMatch({.clients = 1, .autoSpawn = false});
  ASSERT_TRUE(match->StartAll());
  PlayerConnector* cheat = ManualConnector(*match, 1);
  // The host's connector asks for nothing until later, so until then the host has no body of its
  // own that could be mistaken for the client's.
  PlayerConnector* hostConnector = ManualConnector(*match, 0);
  ASSERT_TRUE(cheat && hostConnector);
  {
    eng::Runtime::Scope scope(match->client(1));
    // The client sends its own connection number but the host's user id, "device-0".
    cheat->Command(&PlayerConnector::CmdRequestSpawnPlayer, glm::vec3(0.0f), cheat->ConnectID.Get(),
                   std::string("device-0"), std::string("player1"), 0, std::string("key-1"), -1);
    match->client(1).Destroy(&cheat->gameObject());
  }
  // Time for the host to handle the command and for its manager to look at any new body.
  match->StepFrames(20);
  auto* hostManager = match->host().FindObjectOfType<PlayerManager>();
  EXPECT_EQ(hostManager->PlayingCharacter.Get(), nullptr) << "the client's body is not the host's to play";
  {
    eng::Runtime::Scope scope(match->host());
    hostConnector->RequestSpawn(-1);
  }
  // Once the host asks for itself, the body its manager takes up must be the one its own
  // connection plays.
  ASSERT_TRUE(match->StepUntil([&] { return hostManager->PlayingCharacter.Get() != nullptr; }));
  EXPECT_EQ(hostManager->PlayingCharacter.Get(), LocalCharacter(match->host()));
}

TEST(PlayerConnection, AConnectorNamesAsItsCharacterOnlyABodyItsConnectionOwns) {
  auto match = MakeMatch({.clients = 2, .autoSpawn = false});
  ASSERT_TRUE(match->StartAll());
  PlayerConnector* first = ManualConnector(*match, 1);
  PlayerConnector* second = ManualConnector(*match, 2);
  ASSERT_TRUE(first && second);
  {
    eng::Runtime::Scope scope(match->client(1));
    first->RequestSpawn(-1);
  }
  // The first player needs a body before the second can claim it. The second never asks for one,
  // so its connector stays.
  ASSERT_TRUE(match->StepUntil([&] { return LocalCharacter(match->client(1)) != nullptr; }));
  match->StepFrames(5);
  CharacterSystem* firstBody = LocalCharacter(match->client(1));
  // The body is looked up by network id, because client 2 can only refer to the copy in its own
  // runtime and not to client 1's pointer.
  eng::GameObject* copyOnSecond =
      match->net(2).FindLocalObject(firstBody->gameObject().GetComponent<eng::net::NetworkIdentity>()->netId());
  ASSERT_NE(copyOnSecond, nullptr);
  {
    eng::Runtime::Scope scope(match->client(2));
    // The reference names the same networked object on the host, which then has to compare its
    // owner with the connection that sent the command.
    second->Command(&PlayerConnector::CmdTellServerMyCharacter, eng::Ref<eng::GameObject>(copyOnSecond));
  }
  match->StepFrames(5);
  PlayerConnector* secondOnHost = nullptr;
  for (PlayerConnector* c : match->host().FindObjectsOfType<PlayerConnector>()) secondOnHost = c;
  ASSERT_NE(secondOnHost, nullptr);
  EXPECT_EQ(secondOnHost->PlayingCharacter.Get().Get(), nullptr);
  EXPECT_GE(match->host().log().Count("does not own"), 1);
}

TEST(PlayerConnection, GetNetIDWithoutAnActiveClientOnlyWarns) {
  // No match is made here, so the types are registered by hand before the runtime is built.
  RegisterAll();
  eng::RuntimeOptions o;
  o.dataDir = VK_DATA_DIR;
  o.echoLevel = eng::LogLevel::Off;
  eng::Runtime rt(o);
  eng::Runtime::Scope scope(rt);
  // The runtime has no network started, so the connector has no client to ask for a number.
  auto* connector = rt.CreateObject("Connector")->AddComponent<PlayerConnector>();
  connector->GetNetID();
  // Still the unset value: the call warns and changes nothing.
  EXPECT_EQ(connector->ConnectID.Get(), -1);
  EXPECT_TRUE(rt.log().Contains("GetNetID needs an active client"));
}

}  // namespace
}  // namespace game
