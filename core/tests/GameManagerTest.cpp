// The game manager: one per device, the start of each kind of game, quitting and the match-list wait.
#include <gtest/gtest.h>

#include "core/GameManager.h"
#include "core/tests/CoreTestSupport.h"
#include "core/tests/FakeMatchMaker.h"
#include "engine/net/testing/LocalMatch.h"
#include "engine/store/KeyValueStore.h"
#include "network/GameNetwork.h"

namespace game {
namespace {

using nlohmann::json;
using testing::FakeMatchMaker;
using testing::LoadScene;
using testing::MakeDevice;
using testing::Obj;

// The managers a game start goes through; the tests reach the other two by way of the registry
// that QuarnelManager fills while the scene loads.
json MenuScene() { return json::array({Obj("QuarnelManager"), Obj("GameNetwork"), Obj("GameManager")}); }

// The menu holds a GameManager of its own, so each reload brings a second one next to the
// survivor. The one to stay must be the older, because it carries the player's name and ID.
TEST(GameManagerLifetime, OneGameManagerAcrossMenuReloads) {
  auto rt = MakeDevice();
  LoadScene(*rt, "menu", MenuScene());
  rt->Step(0.02f);  // its Start has read the stored name
  GameManager* first = Quarnel(*rt).gameManager.Get();
  ASSERT_NE(first, nullptr);
  // Set only after the first frame, so that reading the stored name cannot replace it.
  first->UserName = "Ana";
  first->UserID = "5F-1-2";

  for (int reload = 0; reload < 2; ++reload) {
    LoadScene(*rt, "menu", MenuScene());
    // Gives the new copy frames in which to disappear before the managers are counted.
    rt->StepFrames(2, 0.02f);
    auto all = rt->FindObjectsOfType<GameManager>(true);
    ASSERT_EQ(all.size(), 1u) << "the menu's own copy removed itself";
    EXPECT_EQ(all.front(), first);
    EXPECT_EQ(Quarnel(*rt).gameManager.Get(), first);
    EXPECT_EQ(first->UserName, "Ana") << "the survivor keeps its state";
    EXPECT_EQ(first->UserID, "5F-1-2");
  }
}

TEST(GameManagerLifetime, ReadsTheLastNameOnceBeforeTheFirstFrame) {
  for (const char* stored : {"Bruna", ""}) {
    SCOPED_TRACE(stored);
    auto rt = MakeDevice();
    // The empty case leaves the key unset instead of storing an empty string, so it covers a
    // device on which no name was saved yet; the name must then come out empty.
    if (*stored) rt->store().SetString("user_name", stored);
    LoadScene(*rt, "menu", MenuScene());
    rt->Step(0.02f);
    EXPECT_EQ(Quarnel(*rt).gameManager->UserName, stored);
  }
}

// A host and `clients` clients on the in-memory network, each device with the menu's managers.
std::unique_ptr<eng::net::testing::LocalMatch> MakeMatch(int clients) {
  eng::net::testing::LocalMatchOptions o;
  o.clients = clients;
  o.echoLevel = eng::LogLevel::Off;
  // Runs for each device of the match and ignores the index, so host and clients load the same
  // menu. The types are registered here, before the load, because these devices do not come from
  // MakeDevice.
  o.prepare = [](eng::Runtime& rt, int) {
    RegisterCoreTypes();
    LoadScene(rt, "menu", MenuScene());
  };
  return std::make_unique<eng::net::testing::LocalMatch>(o);
}

struct StartCase {
  QuarnelGameType kind;
  // Both hosting kinds log the same text, so the line alone does not tell a LAN host from an
  // online one; the fields below do.
  const char* logLine;
  bool hosting;         // hosting starts at once (an online host waits for its match)
  int maxConnections;   // the connection limit the network manager is left with
  bool clientAdmitted;  // a client that asks to join gets in
};

TEST(GameStart, EachHostingKindGoesToItsNetworkOperation) {
  const StartCase cases[] = {
      {QuarnelGameType::HostLan, "Host Game", true, 4, true},
      {QuarnelGameType::Single, "Single Player Game", true, 1, false},
      {QuarnelGameType::HostOnline, "Host Game", false, 4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logLine);
    auto match = MakeMatch(1);
    eng::Runtime& host = match->host();
    eng::Runtime::Scope scope(host);
    auto matchMaker = std::make_shared<FakeMatchMaker>();
    GameNetwork* net = Quarnel(host).gameNetwork.Get();
    // Makes sure that the registry entry is the very manager the match runs as its host, so that
    // what is read through net below is the host's state.
    ASSERT_EQ(net, &match->manager(0));
    net->SetMatchMaker(matchMaker);
    // Gives the start something to forget; without it the check on MatchSelected would hold even
    // if nothing were cleared.
    net->MatchSelected = MatchSummary{"old", 1, 4, false, 9};
    GameManager* gm = Quarnel(host).gameManager.Get();
    gm->UserName = "Caio";

    gm->StartGame("", c.kind);

    EXPECT_TRUE(host.log().Contains(c.logLine));
    // The fake keeps the create request unanswered, so the online host is still inactive here and
    // the client further down finds nobody to join.
    EXPECT_EQ(net->isNetworkActive(), c.hosting);
    EXPECT_EQ(net->maxConnections, c.maxConnections);
    EXPECT_FALSE(net->MatchSelected) << "hosting forgets the chosen match";
    EXPECT_EQ(host.store().GetString("user_name"), "Caio");
    EXPECT_EQ(matchMaker->creates.size(), c.kind == QuarnelGameType::HostOnline ? 1u : 0u);

    // True only means that the attempt began: it is expected even in the online case, where no
    // host is running. Whether the client got in is read after the 60 frames.
    ASSERT_TRUE(match->StartClient(1));
    match->StepFrames(60);
    EXPECT_EQ(match->net(1).clientConnected(), c.clientAdmitted);
  }
}

TEST(GameStart, AnOnlineHostStartsOnceItsMatchIsCreated) {
  auto match = MakeMatch(0);
  eng::Runtime& host = match->host();
  eng::Runtime::Scope scope(host);
  auto matchMaker = std::make_shared<FakeMatchMaker>();
  GameNetwork* net = Quarnel(host).gameNetwork.Get();
  net->SetMatchMaker(matchMaker);
  // Has to be set before StartGame, since the create request carries the password with it.
  net->HostPassword = "segredo";
  Quarnel(host).gameManager->StartGame("", QuarnelGameType::HostOnline);
  ASSERT_EQ(matchMaker->creates.size(), 1u);
  EXPECT_EQ(matchMaker->creates[0].name, net->matchName);
  EXPECT_EQ(matchMaker->creates[0].size, 4);
  EXPECT_EQ(matchMaker->creates[0].password, "segredo");
  EXPECT_TRUE(host.log().Contains("Host game Max4"));
  // This call takes the place of the service's reply and is what brings the host up. The values
  // 77, 9000 and 0 must come back in the log line as match, port and domain.
  matchMaker->creates[0].answer(true, "", MatchInfo{77, 9000, 0, ""});
  EXPECT_TRUE(host.log().Contains("Create match succeeded 77 port:9000 domain:0"));
  EXPECT_TRUE(net->isNetworkActive());
}

TEST(GameStart, ConnectJoinsTheHostByAddressAndIgnoresTheLevel) {
  auto match = MakeMatch(1);
  {
    // The host's scope ends with this block, before the client's opens, so each StartGame runs
    // under the scope of its own device.
    eng::Runtime::Scope scope(match->host());
    Quarnel(match->host()).gameManager->StartGame("", QuarnelGameType::HostLan);
  }
  eng::Runtime& client = match->client(1);
  eng::Runtime::Scope scope(client);
  GameNetwork* net = Quarnel(client).gameNetwork.Get();
  Quarnel(client).gameManager->UserName = "Duda";
  // The level is deliberately not empty: had joining used it, it would turn up in onlineScene,
  // which is checked below.
  Quarnel(client).gameManager->StartGame("somewhere", QuarnelGameType::Connect);
  EXPECT_TRUE(client.log().Contains("Connect Game"));
  EXPECT_TRUE(client.log().Contains("Connecting to IP : localhost"));
  EXPECT_EQ(net->onlineScene, "") << "the level plays no part in joining";
  EXPECT_EQ(client.store().GetString("user_name"), "Duda");
  // Joining takes some frames, so this steps until the client is in instead of counting on a fixed
  // number.
  EXPECT_TRUE(match->StepUntil([&] { return match->net(1).clientConnected(); }));
}

// In both passes the network part has nothing to work with, yet the name must be in the store
// afterwards. Saving it must therefore not depend on how the network call ends.
TEST(GameStart, TheNameIsRememberedEvenWhenTheNetworkCallFails) {
  // No matchmaking service behind an online host, and a scene without any network manager.
  for (bool withNetwork : {true, false}) {
    SCOPED_TRACE(withNetwork);
    auto rt = MakeDevice();
    LoadScene(*rt, "menu",
              withNetwork ? MenuScene() : json::array({Obj("QuarnelManager"), Obj("GameManager")}));
    GameManager* gm = Quarnel(*rt).gameManager.Get();
    gm->UserName = "Dora";
    gm->StartGame("varnoketh", QuarnelGameType::HostOnline);
    EXPECT_EQ(rt->store().GetString("user_name"), "Dora");
    // In the other pass the registry has no network manager, so there is nothing to follow here.
    if (withNetwork) {
      EXPECT_FALSE(Quarnel(*rt).gameNetwork->isNetworkActive());
    }
  }
}

TEST(GameStart, AnUnknownKindStartsNothing) {
  auto rt = MakeDevice();
  LoadScene(*rt, "menu", MenuScene());
  GameManager* gm = Quarnel(*rt).gameManager.Get();
  // The cast makes a value that is none of the kinds used in the other tests; the warning must
  // quote it as 9.
  gm->StartGame("varnoketh", static_cast<QuarnelGameType>(9));
  EXPECT_TRUE(rt->log().Contains("unknown kind of game 9", eng::LogLevel::Warning));
  EXPECT_FALSE(Quarnel(*rt).gameNetwork->isNetworkActive());
  // Unlike a failed network call, an unknown kind must not even save the name.
  EXPECT_FALSE(rt->store().HasKey("user_name"));
}

TEST(GameEnd, SavesBeforeItDisconnects) {
  auto match = MakeMatch(0);
  eng::Runtime::Scope scope(match->host());
  GameManager* gm = Quarnel(match->host()).gameManager.Get();
  GameNetwork* net = Quarnel(match->host()).gameNetwork.Get();
  gm->StartGame("", QuarnelGameType::Single);
  ASSERT_TRUE(net->isNetworkActive());
  std::vector<bool> activeAtHook;
  // Two hooks that note the network state as they run. The expected {true, true} shows that each
  // ran exactly once and that the connection was still up for both, so a hook may still use the
  // network.
  gm->AddBeforeQuit([&] { activeAtHook.push_back(net->isNetworkActive()); });
  gm->AddBeforeQuit([&] { activeAtHook.push_back(net->isNetworkActive()); });

  gm->QuitGame();
  EXPECT_EQ(activeAtHook, (std::vector<bool>{true, true}));
  EXPECT_FALSE(net->isNetworkActive());
  EXPECT_FALSE(net->MatchSelected);
}

// Refresh raises IsRefreshing, and only an answer with at least one match lowers it. An empty list
// or a failed request leaves the wait on, so whoever watches the flag keeps waiting.
TEST(MatchListWait, ClearsOnlyForAListWithEntries) {
  struct Case {
    const char* name;
    bool success;
    // No value at all stands for a request that brought no list, which is different from a list
    // that came back empty.
    std::optional<std::vector<MatchSummary>> list;
    bool stillRefreshing;
    const char* logLine;
  };
  const Case cases[] = {
      {"two matches", true, std::vector<MatchSummary>{{"Alpha", 2, 4, true, 1}, {"Beta", 1, 8, false, 2}}, false,
       "Game Alpha 2/4 (Private)True"},
      {"empty list", true, std::vector<MatchSummary>{}, true, "No matches in requested room!"},
      {"failed request", false, std::nullopt, true, "Couldn't connect to match maker"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto rt = MakeDevice();
    LoadScene(*rt, "menu", MenuScene());
    auto matchMaker = std::make_shared<FakeMatchMaker>();
    GameNetwork* net = Quarnel(*rt).gameNetwork.Get();
    net->SetMatchMaker(matchMaker);
    net->HostNameFillter = "Al";
    GameManager* gm = Quarnel(*rt).gameManager.Get();

    gm->Refresh();
    EXPECT_TRUE(gm->IsRefreshing);
    ASSERT_EQ(matchMaker->lists.size(), 1u);
    EXPECT_EQ(matchMaker->lists[0].pageSize, 50);
    EXPECT_EQ(matchMaker->lists[0].filter, "Al");
    EXPECT_TRUE(matchMaker->lists[0].includePrivate);
    // Frames alone must not end the wait while the request is open.
    rt->StepFrames(3, 0.02f);
    EXPECT_TRUE(gm->IsRefreshing) << "waiting for the answer";

    matchMaker->lists[0].answer(c.success, "", c.list);
    rt->Step(0.02f);
    EXPECT_EQ(gm->IsRefreshing, c.stillRefreshing);
    // For the first case, the entry {"Alpha", 2, 4, true, 1} has to be logged as 2/4 with
    // (Private)True.
    EXPECT_TRUE(rt->log().Contains(c.logLine));
  }
}

TEST(MatchListWait, AnAnswerAfterTheMatchMakerStoppedIsDropped) {
  auto rt = MakeDevice();
  LoadScene(*rt, "menu", MenuScene());
  auto matchMaker = std::make_shared<FakeMatchMaker>();
  GameNetwork* net = Quarnel(*rt).gameNetwork.Get();
  net->SetMatchMaker(matchMaker);
  GameManager* gm = Quarnel(*rt).gameManager.Get();
  gm->Refresh();
  // Stops the match maker while the list request is still open. The fake holds on to the callback,
  // which lets the next line deliver the answer too late.
  net->GetStartMatchMaker(false);
  matchMaker->lists.at(0).answer(true, "", std::vector<MatchSummary>{{"Alpha", 1, 4, false, 1}});
  rt->Step(0.02f);
  EXPECT_FALSE(net->MatchListResponse);
  // The dropped list had an entry and would otherwise have ended the wait.
  EXPECT_TRUE(gm->IsRefreshing);
}

}  // namespace
}  // namespace game
