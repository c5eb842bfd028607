// The network manager's matchmaking calls answered by the device's in-process online services.
#include <gtest/gtest.h>

#include "engine/runtime/Runtime.h"
#include "engine/services/ServicesClient.h"
#include "network/ServicesMatchMaker.h"

namespace game {
namespace {

// Runs the matchmaker against in-process online services and follows matches from creation through
// listing, joining and heartbeat to removal. Requests are answered through callbacks that run
// inside runtime frames, so a test issues calls, lets Settle step frames until nothing is pending,
// and only then reads what the callbacks stored. List wraps that cycle into one blocking call. The
// address and port given to the matchmaker at construction are what a joining player is expected
// to receive.
class ServicesMatchMakerTest : public ::testing::Test {
 protected:
  ServicesMatchMakerTest()
      : scope(rt),
        client(rt.AddModule<eng::services::ServicesClient>(rt, eng::services::ServicesClient::Options{})),
        matchMaker(client, [] { return std::make_pair(std::string("10.0.0.7"), 7777); }) {}

  // Steps frames until every request has been answered (the answers run inside frames).
  void Settle() {
    // The pauses give the services real time to work between frames. After 500 rounds, at least
    // one second, the loop gives up and the assertion below reports it.
    for (int i = 0; i < 500 && client.Pending() > 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      rt.Step(0.02f);
    }
    ASSERT_EQ(client.Pending(), 0u);
  }

  std::vector<MatchSummary> List(bool includePrivate, const std::string& filter = "") {
    // The callback writes to these locals by reference, so Settle must finish before the function
    // returns.
    std::vector<MatchSummary> out;
    bool answered = false;
    matchMaker.ListMatches(0, 20, filter, includePrivate, [&](bool ok, const std::string&, const auto& matches) {
      answered = true;
      EXPECT_TRUE(ok);
      if (matches) out = *matches;
    });
    Settle();
    EXPECT_TRUE(answered);
    return out;
  }

  // Declaration order is construction order: the scope and the client need the runtime, and the
  // matchmaker needs the client.
  eng::Runtime rt;
  eng::Runtime::Scope scope;
  eng::services::ServicesClient& client;
  ServicesMatchMaker matchMaker;
};

TEST_F(ServicesMatchMakerTest, CreateListJoinAndDrop) {
  MatchInfo created;
  matchMaker.CreateMatch("Zed Valley", 4, true, "", [&](bool ok, const std::string& info, const MatchInfo& m) {
    EXPECT_TRUE(ok) << info;
    created = m;
  });
  matchMaker.CreateMatch("Locked", 2, true, "s3cret", [](bool ok, const std::string&, const MatchInfo&) { EXPECT_TRUE(ok); });
  Settle();
  ASSERT_NE(created.networkId, 0u);
  EXPECT_EQ(matchMaker.HostedMatches(), 2u);

  EXPECT_EQ(List(true).size(), 2u);
  auto open = List(false);
  ASSERT_EQ(open.size(), 1u) << "private matches are left out when not asked for";
  EXPECT_EQ(open[0].name, "Zed Valley");
  EXPECT_EQ(open[0].maxSize, 4);
  // The lower-case filter finds "Zed Valley", so matching ignores case and accepts part of a name.
  EXPECT_EQ(List(true, "valley").size(), 1u);

  MatchInfo joined;
  matchMaker.JoinMatch(created.networkId, "", [&](bool ok, const std::string& info, const MatchInfo& m) {
    EXPECT_TRUE(ok) << info;
    joined = m;
  });
  bool refused = false;
  // The nested List call settles first, so the join above is already answered when this one is
  // sent.
  matchMaker.JoinMatch(List(true, "Locked").at(0).networkId, "wrong", [&](bool ok, const std::string&, const MatchInfo&) {
    refused = !ok;
  });
  Settle();
  EXPECT_EQ(joined.address, "10.0.0.7");
  EXPECT_EQ(joined.port, 7777);
  EXPECT_TRUE(refused);

  matchMaker.KeepAlive(3);
  Settle();
  EXPECT_EQ(List(false, "Zed").at(0).currentSize, 3) << "the host's heartbeat carries how many are in";
  matchMaker.DropMatch(created.networkId);
  Settle();
  EXPECT_EQ(List(true, "Zed").size(), 0u);
  // Two matches were hosted and one was dropped, so "Locked" must remain.
  EXPECT_EQ(matchMaker.HostedMatches(), 1u);
}

}  // namespace
}  // namespace game
