// The spoiled network of the fault runs: what it loses, holds back and delays, and that reliable
// messages still all arrive, in order.
#include <gtest/gtest.h>

#include "engine/net/LossyTransport.h"
#include "engine/net/tests/TransportHarness.h"

namespace eng::net::testing {
namespace {

// Joins two LossyTransports with the same settings over one in-memory world. The constructor pumps
// until both ends have reported Connected, which HostPeer relies on when it dereferences the first
// Connected event. The world is declared before the sides, so it is destroyed after the transports
// that use its network.
struct LossyPair {
  MemoryWorld world;
  Side host, client;
  explicit LossyPair(const LossSettings& loss) {
    host.t = std::make_unique<LossyTransport>(world.Make({}), loss);
    client.t = std::make_unique<LossyTransport>(world.Make({}), loss);
    EXPECT_TRUE(host.t->Listen("127.0.0.1", 7001, 2));
    EXPECT_NE(client.t->Connect("127.0.0.1", 7001), kNoPeer);
    EXPECT_TRUE(Pump([&] { return client.Count(EventType::Connected) == 1 && host.Count(EventType::Connected) == 1; }));
  }
  // Ten seconds of world time is 200 steps of 50 ms plus the 40 spare ones, so up to 240 polls per
  // side, which leaves room for messages held back for several polls.
  bool Pump(const std::function<bool()>& done) { return PumpUntil(world, {&host, &client}, done, 10.0); }
  PeerId HostPeer() const { return client.First(EventType::Connected)->peer; }
  // Gives the numbers in order of arrival, with duplicates and gaps left in, so callers can check
  // order and loss from the one list. Payloads must be decimal text, as std::stoi throws on
  // anything else.
  std::vector<int> Numbers(uint8_t channel) const {
    std::vector<int> out;
    for (const Got& g : host.Received()) {
      if (g.channel == channel) out.push_back(std::stoi(std::string(g.data.begin(), g.data.end())));
    }
    return out;
  }
};

TEST(LossyTransport, LosesAndReordersOnlyUnreliableMessagesAndDelaysEverything) {
  LossSettings loss;
  loss.loss = 0.2;
  loss.reorder = 0.2;
  loss.delayPolls = 3;
  loss.jitterPolls = 2;
  loss.seed = 7;
  LossyPair p(loss);
  constexpr int kCount = 400;
  for (int n = 0; n < kCount; ++n) {
    const Bytes msg = Text(std::to_string(n));
    // The same number goes out on both channels, so one run compares unreliable traffic on 1 with
    // reliable traffic on 2.
    ASSERT_TRUE(p.client.t->Send(p.HostPeer(), 1, msg, Delivery::Unreliable));
    ASSERT_TRUE(p.client.t->Send(p.HostPeer(), 2, msg, Delivery::Reliable));
    // Polling after every tenth send spreads the 400 messages over 40 rounds, so they don't all
    // start their delay at the same poll.
    if (n % 10 == 9) {
      p.client.Poll();
      p.host.Poll();
      p.world.Step();
    }
  }
  // Only the reliable count is known beforehand, so the wait is on that; the unreliable stragglers
  // get the extra second below.
  ASSERT_TRUE(p.Pump([&] { return p.Numbers(2).size() == kCount; }));
  Settle(p.world, {&p.host, &p.client}, 1.0);  // the last ones held back
  std::vector<int> reliable = p.Numbers(2);
  for (int n = 0; n < kCount; ++n) ASSERT_EQ(reliable[static_cast<size_t>(n)], n) << "reliable stays whole and in order";

  const std::vector<int> unreliable = p.Numbers(1);
  // The client is the only sender here, so its counters cover every loss. The cast holds because
  // LossyPair builds both ends as LossyTransport.
  const auto& losses = static_cast<LossyTransport&>(*p.client.t).Losses();
  // Arrived plus dropped must make 400, so a message that vanished uncounted or came twice would
  // show.
  EXPECT_EQ(unreliable.size() + losses.dropped, static_cast<size_t>(kCount));
  // The tolerance allows about 56 to 104 drops around the expected 80, three standard deviations
  // of 8.
  EXPECT_NEAR(static_cast<double>(losses.dropped) / kCount, 0.2, 0.06);
  EXPECT_GT(losses.reordered, 0u);
  int outOfOrder = 0;
  // Adds one for each number smaller than the one just before it: 0, 2, 1, 3 counts once, at the
  // 1.
  for (size_t i = 1; i < unreliable.size(); ++i) outOfOrder += unreliable[i] < unreliable[i - 1];
  EXPECT_GT(outOfOrder, 0) << "some arrive after later ones";
}

TEST(LossyTransport, TheSameSeedSpoilsTheSameWayAndNothingAsksForNothing) {
  auto run = [](uint64_t seed) {
    LossSettings loss;
    loss.loss = 0.3;
    loss.seed = seed;
    LossyPair p(loss);
    for (int n = 0; n < 200; ++n) p.client.t->Send(p.HostPeer(), 1, Text(std::to_string(n)), Delivery::Unreliable);
    // The condition never holds, so this runs all 240 rounds and everything that survives has time
    // to arrive.
    p.Pump([] { return false; });
    return p.Numbers(1);
  };
  EXPECT_EQ(run(3), run(3));
  EXPECT_NE(run(3), run(4));
  EXPECT_FALSE(LossSettings{}.Any());
}

TEST(LossyTransport, ADelayHoldsAMessageForItsPolls) {
  LossSettings loss;
  loss.delayPolls = 5;
  LossyPair p(loss);
  ASSERT_TRUE(p.client.t->Send(p.HostPeer(), 1, Text("1"), Delivery::Reliable));
  // Four rounds is one short of the five-poll delay, so nothing may have arrived yet.
  for (int i = 0; i < 4; ++i) {
    p.client.Poll();
    p.host.Poll();
    p.world.Step();
  }
  EXPECT_TRUE(p.Numbers(1).empty()) << "still held";
  ASSERT_TRUE(p.Pump([&] { return p.Numbers(1).size() == 1; }));
}

struct GoneCase {
  const char* name;
  bool hangsUp;  // else it falls silent and times out
};

// What was held back for a peer that hung up or timed out is dropped with it: the next peer to
// connect gets the same id, and must not receive the last one's messages.
TEST(LossyTransport, MessagesHeldForAGonePeerAreNeverSentToTheNextOneWithItsId) {
  const GoneCase cases[] = {{"hung up", true}, {"timed out", false}};
  for (const GoneCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryWorld world;
    TransportSettings quick;
    quick.timeoutSeconds = 0.5;
    LossSettings loss;
    loss.delayPolls = 40;  // longer than it takes the first peer to go and the next to come
    Side host, first, next;
    // Only the host is wrapped, because the messages that must not leak are the ones it holds
    // back.
    host.t = std::make_unique<LossyTransport>(world.Make(quick), loss);
    first.t = world.Make(quick);
    next.t = world.Make(quick);
    // With a single seat, the next client can only get in by taking the one the first gave up.
    ASSERT_TRUE(host.t->Listen("127.0.0.1", 7002, 1));
    const PeerId toHost = first.t->Connect("127.0.0.1", 7002);
    ASSERT_TRUE(PumpUntil(world, {&host, &first}, [&] { return host.Count(EventType::Connected) == 1; }));
    const PeerId seat = host.First(EventType::Connected)->peer;

    for (int n = 0; n < 3; ++n) ASSERT_TRUE(host.t->Send(seat, 1, Text("for the first"), Delivery::Reliable));
    ASSERT_TRUE(host.t->Send(seat, 2, Text("for the first, unreliable"), Delivery::Unreliable));
    if (c.hangsUp) {
      first.t->Disconnect(toHost);
    } else {
      // A side that doesn't poll answers nothing, so the host drops it after the 0.5 second
      // time-out.
      first.polling = false;
    }
    ASSERT_TRUE(PumpUntil(world, {&host, &first}, [&] { return host.Count(EventType::Disconnected) == 1; }));
    ASSERT_NE(next.t->Connect("127.0.0.1", 7002), kNoPeer);
    // Events pile up over the whole case, so the second Connected is the next client's.
    ASSERT_TRUE(PumpUntil(world, {&host, &next}, [&] { return host.Count(EventType::Connected) == 2; }));
    // The check below means something only if the id really was reused.
    ASSERT_EQ(host.events.back().peer, seat) << "the seat is handed on";

    Settle(world, {&host, &next}, 3.0);  // well past the hold
    EXPECT_TRUE(next.Received().empty()) << "got " << next.Received().size() << " stale messages";
    // A fresh message must get through, which shows that the silence before it was not just a dead
    // link.
    ASSERT_TRUE(host.t->Send(seat, 1, Text("for the next"), Delivery::Reliable));
    ASSERT_TRUE(PumpUntil(world, {&host, &next}, [&] { return !next.Received().empty(); }, 5.0));
    ASSERT_EQ(next.Received().size(), 1u);
    EXPECT_EQ(next.Received()[0].data, Text("for the next"));
  }
}

}  // namespace
}  // namespace eng::net::testing

namespace eng::net::testing {
namespace {

// Loss where a network makes it: datagrams thrown away on arrival; ENet resends, so every reliable
// message still arrives, in order (loopback only).
TEST(LossyTransport, DatagramsLostOnArrivalAreResentAndReliableMessagesAllArriveInOrder) {
  EnetWorld world;
  TransportSettings lossy;
  lossy.arrivalLoss = 0.3;
  lossy.arrivalLossSeed = 5;
  Side host, client;
  host.t = world.Make(lossy);
  client.t = world.Make(lossy);
  // Port 0 lets the system pick a free port, which BoundPort then gives to the client.
  ASSERT_TRUE(host.t->Listen("127.0.0.1", 0, 2)) << host.t->LastError();
  ASSERT_NE(client.t->Connect("127.0.0.1", host.t->BoundPort()), kNoPeer);
  ASSERT_TRUE(PumpUntil(world, {&host, &client}, [&] { return client.Count(EventType::Connected) == 1; }, 20.0));
  const PeerId toHost = client.First(EventType::Connected)->peer;
  constexpr int kCount = 60;
  for (int n = 0; n < kCount; ++n) ASSERT_TRUE(client.t->Send(toHost, 1, Text(std::to_string(n)), Delivery::Reliable));
  ASSERT_TRUE(PumpUntil(world, {&host, &client}, [&] { return host.Received().size() == kCount; }, 20.0));
  const std::vector<Got> got = host.Received();
  for (int n = 0; n < kCount; ++n) EXPECT_EQ(std::string(got[n].data.begin(), got[n].data.end()), std::to_string(n));
  // Without at least one dropped datagram the run would prove nothing about resending.
  EXPECT_GT(host.t->Stats().faultDatagramsDropped + client.t->Stats().faultDatagramsDropped, 0u);
}

}  // namespace
}  // namespace eng::net::testing
