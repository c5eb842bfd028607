// Hosting an online match: the match the service lists must belong to a host that is really there.
#include <gtest/gtest.h>

#include "core/tests/CoreTestSupport.h"
#include "core/tests/FakeMatchMaker.h"
#include "engine/net/NetworkSystem.h"
#include "network/GameNetwork.h"

namespace game {
namespace {

// Also remembers which matches were dropped and how often the host refreshed its listing.
class RecordingMatchMaker : public testing::FakeMatchMaker {
 public:
  std::vector<uint64_t> drops;
  int keepAlives = 0;
  void DropMatch(uint64_t id) override { drops.push_back(id); }
  void KeepAlive(int) override { ++keepAlives; }
};

TEST(GameNetworkOnline, AMatchWhoseHostCannotStartIsDroppedAndNotKeptAlive) {
  auto rt = testing::MakeDevice();
  testing::LoadScene(*rt, "menu", nlohmann::json::array({testing::Obj("GameNetwork")}));
  eng::Runtime::Scope scope(*rt);
  auto* network = rt->FindObjectsOfType<GameNetwork>(true).at(0);
  auto matchMaker = std::make_shared<RecordingMatchMaker>();
  network->SetMatchMaker(matchMaker);
  network->hostAddress = "no such host name!";  // hosting on it fails

  network->HostGame("world", true);
  ASSERT_EQ(matchMaker->creates.size(), 1u);
  matchMaker->creates[0].answer(true, "", MatchInfo{42, 7777, 0, network->hostAddress});
  auto* net = rt->GetModule<eng::net::NetworkSystem>();
  ASSERT_FALSE(net && net->active()) << "the host did not start";
  rt->StepFrames(30 * 60, 1.0f / 60.0f);  // half a minute: several refresh periods
  EXPECT_EQ(matchMaker->drops, std::vector<uint64_t>{42}) << "the listing of a host that is not there is withdrawn";
  EXPECT_EQ(matchMaker->keepAlives, 0);
}

// Leaving while the service has not answered yet: its late answer starts nothing.
TEST(GameNetworkOnline, DisconnectCancelsAPendingCreateOrJoin) {
  auto rt = testing::MakeDevice();
  testing::LoadScene(*rt, "menu", nlohmann::json::array({testing::Obj("GameNetwork")}));
  eng::Runtime::Scope scope(*rt);
  auto* network = rt->FindObjectsOfType<GameNetwork>(true).at(0);
  auto matchMaker = std::make_shared<RecordingMatchMaker>();
  network->SetMatchMaker(matchMaker);
  network->networkPort = 0;

  network->HostGame("world", true);
  network->MatchSelected = MatchSummary{"Alpha", 1, 4, false, 7};
  network->JoinGame();
  ASSERT_EQ(matchMaker->creates.size(), 1u);
  ASSERT_EQ(matchMaker->joins.size(), 1u);
  network->Disconnect();
  matchMaker->creates[0].answer(true, "", MatchInfo{42, 7777, 0, "127.0.0.1"});
  matchMaker->joins[0].answer(true, "", MatchInfo{7, 7777, 0, "127.0.0.1"});
  auto* net = rt->GetModule<eng::net::NetworkSystem>();
  EXPECT_FALSE(net && net->active()) << "no game started after leaving";
  rt->StepFrames(60, 1.0f / 60.0f);
  EXPECT_EQ(matchMaker->keepAlives, 0);
}

}  // namespace
}  // namespace game
