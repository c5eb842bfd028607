// The transport's contract, run over both the in-memory network and ENet on loopback: connect and
// disconnect notices, the connection limit, time-outs, round-trip time, statistics, and refused sends.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/tests/TransportHarness.h"

namespace eng::net::testing {
namespace {

// The in-memory network takes this as just another address; its own tests further down listen on
// "lan".
constexpr const char* kLoopback = "127.0.0.1";

// Runs each TEST_P body once per Kind. Tests add sides through Add, Host and Join, and Pump and
// Settle then drive all of them together, so no side is starved of polls while another is being
// waited on.
class TransportTest : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    // One step of latency on the in-memory network, so ordering and round trips mean something.
    if (GetParam() == Kind::Memory) {
      // The settings are, in order, the latency in steps, the share of unreliable messages lost,
      // and the seed for that loss.
      world_ = std::make_unique<MemoryWorld>(MemoryNetworkSettings{1, 0.0, 1});
    } else {
      world_ = MakeWorld(Kind::Enet);
    }
  }

  // Each Side lives on the heap, so the returned reference and the pointer held by the log
  // callback stay valid while sides_ grows. A log callback already in the settings is replaced.
  Side& Add(TransportSettings settings = {}) {
    auto side = std::make_unique<Side>();
    Side* raw = side.get();
    // Set before Make, so complaints made while the transport is being built are recorded too. The
    // line arrives as a view and is copied into a string.
    settings.log = [raw](std::string_view line) { raw->log.emplace_back(line); };
    raw->t = world_->Make(settings);
    sides_.push_back(std::move(side));
    return *raw;
  }

  // Listens on port 0 to get a free port, so tests don't clash over a fixed one; clients find it
  // through BoundPort.
  Side& Host(int limit, TransportSettings settings = {}) {
    Side& host = Add(std::move(settings));
    EXPECT_TRUE(host.t->Listen(kLoopback, 0, limit)) << host.t->LastError();
    EXPECT_NE(host.t->BoundPort(), 0);
    return host;
  }

  // A client that has connected (or been refused) to `host`.
  Side& Join(Side& host, TransportSettings settings = {}) {
    // Being refused ends the wait as well as being admitted, so callers who care must check which
    // event came. Only the client's view is awaited: the host may not have reported Connected yet,
    // which is why tests wait for that separately.
    Side& client = Add(std::move(settings));
    EXPECT_NE(client.t->Connect(kLoopback, host.t->BoundPort()), kNoPeer) << client.t->LastError();
    EXPECT_TRUE(Pump([&] {
      return client.Count(EventType::Connected) + client.Count(EventType::Disconnected) > 0;
    }));
    return client;
  }

  // The list is gathered anew at each call, because tests add sides between calls and some clear
  // them all. Returns false if the time runs out first.
  bool Pump(const std::function<bool()>& done, double seconds = 3.0) {
    std::vector<Side*> all;
    for (auto& s : sides_) all.push_back(s.get());
    return PumpUntil(*world_, all, done, seconds);
  }

  // Lets the world run without a goal, for checks that something did not happen.
  void Settle(double seconds) {
    std::vector<Side*> all;
    for (auto& s : sides_) all.push_back(s.get());
    // The qualifier is needed: a plain Settle here would find this member and not the harness
    // function.
    testing::Settle(*world_, all, seconds);
  }

  // Valid only once the client has reported Connected, as First returns null before that.
  static PeerId HostPeer(const Side& client) { return client.First(EventType::Connected)->peer; }

  std::unique_ptr<World> world_;  // declared first: every transport goes before its network
  // Holds pointers so that a Side never moves when another is added.
  std::vector<std::unique_ptr<Side>> sides_;
};

TEST_P(TransportTest, HostAndThreeClientsExchangeMessagesInOrderWithExactStats) {
  Side& host = Host(3);
  // The clients join one after another, and each reference stays good because Add keeps every Side
  // in its own allocation.
  std::vector<Side*> clients = {&Join(host), &Join(host), &Join(host)};
  ASSERT_TRUE(Pump([&] { return host.Count(EventType::Connected) == 3; }));
  EXPECT_EQ(host.t->ConnectedPeers().size(), 3u);

  // Each client says its name, then counts; the host learns which of its peers is which.
  constexpr int kCount = 20;
  std::vector<size_t> sentPayload(clients.size(), 0);
  for (size_t c = 0; c < clients.size(); ++c) {
    Side& client = *clients[c];
    ASSERT_EQ(client.Count(EventType::Connected), 1);
    // Counts from 0 to 20 inclusive, so 21 messages per client: the name on channel 3, then the
    // numbers 1 to 20 on channel 1.
    for (int n = 0; n <= kCount; ++n) {
      const Bytes msg = Text(n == 0 ? "client" + std::to_string(c) : std::to_string(n));
      const uint8_t channel = n == 0 ? 3 : 1;
      ASSERT_TRUE(client.t->Send(HostPeer(client), channel, msg, Delivery::Reliable));
      sentPayload[c] += msg.size();
    }
  }
  // Three clients with 21 messages each make 63.
  ASSERT_TRUE(Pump([&] { return host.Received().size() == 3 * (kCount + 1); }));

  std::map<PeerId, size_t> clientOf;
  // A peer not seen before starts at 0, so its first number must be 1. Keeping one count per peer
  // lets the clients' streams interleave freely.
  std::map<PeerId, int> lastCount;
  for (const Got& g : host.Received()) {
    const std::string text(g.data.begin(), g.data.end());
    if (g.channel == 3) {
      ASSERT_EQ(text.rfind("client", 0), 0u) << text;
      // Cuts off the six letters of "client", so "client2" gives 2.
      clientOf[g.peer] = std::stoul(text.substr(6));
      continue;
    }
    EXPECT_EQ(g.channel, 1);
    EXPECT_EQ(std::stoi(text), lastCount[g.peer] + 1) << "peer " << g.peer << " out of order";
    lastCount[g.peer] = std::stoi(text);
  }
  ASSERT_EQ(clientOf.size(), 3u);
  // The check in the loop rules out gaps and swaps; reaching 20 rules out a missing tail.
  for (const auto& [peer, last] : lastCount) EXPECT_EQ(last, kCount);

  // The host answers each peer by id; each client hears only its own answer.
  for (const auto& [peer, c] : clientOf) {
    ASSERT_TRUE(host.t->Send(peer, 0, Text("you are " + std::to_string(c)), Delivery::Reliable));
  }
  ASSERT_TRUE(Pump([&] {
    for (Side* c : clients) {
      if (c->Received().size() != 1) return false;
    }
    return true;
  }));
  for (size_t c = 0; c < clients.size(); ++c) {
    // Client c must be told its own number, which ties the peer ids on the host to the right
    // connections.
    EXPECT_EQ(clients[c]->Received()[0].data, Text("you are " + std::to_string(c)));
  }

  // Each client sends 7 bytes of name, 9 for the one-digit numbers and 22 for 10 to 20, so 38
  // bytes, and the host must have received 114 in all. The packet counters count messages here, 21
  // per client and 63 on the host, and not datagrams.
  uint64_t totalPayload = 0;
  for (size_t c = 0; c < clients.size(); ++c) {
    const TransportStats& s = clients[c]->t->Stats();
    EXPECT_EQ(s.payloadBytesSent, sentPayload[c]);
    EXPECT_EQ(s.packetsSent, static_cast<uint64_t>(kCount + 1));
    // Everything on the wire is the user data plus the transport's own headers and control traffic.
    EXPECT_GT(s.bytesSent, s.payloadBytesSent);
    EXPECT_EQ(s.packetsDropped, 0u);
    totalPayload += sentPayload[c];
  }
  EXPECT_EQ(host.t->Stats().payloadBytesReceived, totalPayload);
  EXPECT_EQ(host.t->Stats().packetsReceived, static_cast<uint64_t>(3 * (kCount + 1)));
  EXPECT_EQ(host.t->Stats().malformed, 0u);
}

TEST_P(TransportTest, DisconnectsAreReportedOnBothSides) {
  enum class Who { ClientHangsUp, HostHangsUp, HostStops };
  for (Who who : {Who::ClientHangsUp, Who::HostHangsUp, Who::HostStops}) {
    SCOPED_TRACE(static_cast<int>(who));
    // Drops the sides of the previous round and keeps the world, so every round starts with fresh
    // transports.
    sides_.clear();
    Side& host = Host(1);
    Side& client = Join(host);
    ASSERT_TRUE(Pump([&] { return host.Count(EventType::Connected) == 1; }));
    // Each end numbers its peers for itself: this id means something only on the host, and the
    // next one only on the client.
    const PeerId clientOnHost = host.First(EventType::Connected)->peer;
    const PeerId hostOnClient = HostPeer(client);

    if (who == Who::ClientHangsUp) client.t->Disconnect(hostOnClient);
    if (who == Who::HostHangsUp) host.t->Disconnect(clientOnHost);
    if (who == Who::HostStops) {
      host.t->Stop();
      EXPECT_EQ(host.t->Mode(), TransportMode::Idle);
    }
    // However the link was ended, the client must hear of it exactly once and with the reason
    // Closed.
    ASSERT_TRUE(Pump([&] { return client.Count(EventType::Disconnected) == 1; }));
    EXPECT_EQ(client.First(EventType::Disconnected)->reason, DisconnectReason::Closed);
    EXPECT_EQ(client.First(EventType::Disconnected)->peer, hostOnClient);
    EXPECT_FALSE(client.t->IsConnected(hostOnClient));
    // A host that stopped reports no event for its peers, so only the two hang-up cases wait for
    // one there.
    if (who != Who::HostStops) {
      ASSERT_TRUE(Pump([&] { return host.Count(EventType::Disconnected) == 1; }));
      EXPECT_EQ(host.First(EventType::Disconnected)->reason, DisconnectReason::Closed);
      EXPECT_EQ(host.First(EventType::Disconnected)->peer, clientOnHost);
      EXPECT_TRUE(host.t->ConnectedPeers().empty());
    } else {
      EXPECT_EQ(host.Count(EventType::Disconnected), 0) << "Stop reports nothing locally";
    }
    // A hang-up is reported once, not again at every poll.
    Settle(0.2);
    EXPECT_EQ(client.Count(EventType::Disconnected), 1);
  }
}

TEST_P(TransportTest, ConnectionLimitRefusesTheClientOverIt) {
  struct Case {
    int limit;
    int clients;
  };
  // Limit 0 is the single-player host: its own client is its one connection, so anyone else is refused.
  const std::vector<Case> cases = {{0, 1}, {1, 2}, {3, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE("limit " + std::to_string(c.limit));
    sides_.clear();
    Side& host = Host(c.limit);
    std::vector<Side*> clients;
    // Join waits for each answer before the next client tries, so the seats fill in order: with
    // limit 3, clients 0 to 2 get in and client 3 is refused.
    for (int i = 0; i < c.clients; ++i) clients.push_back(&Join(host));
    for (int i = 0; i < c.clients; ++i) {
      const bool admitted = i < c.limit;
      EXPECT_EQ(clients[i]->Count(EventType::Connected), admitted ? 1 : 0) << "client " << i;
      if (!admitted) {
        ASSERT_EQ(clients[i]->Count(EventType::Disconnected), 1) << "client " << i;
        EXPECT_EQ(clients[i]->First(EventType::Disconnected)->reason, DisconnectReason::RefusedFull);
      }
    }
    // Join watched only the clients, so the host may need a few more polls to report the last one.
    ASSERT_TRUE(Pump([&] { return host.Count(EventType::Connected) == c.limit; }));
    Settle(0.1);
    EXPECT_EQ(host.Count(EventType::Connected), c.limit) << "a refused client never shows up on the host";
    // With limit 0 nobody was admitted, so there is no seat to free.
    if (c.limit == 0) continue;

    // A seat that frees up can be taken again.
    clients[0]->t->Disconnect(HostPeer(*clients[0]));
    // The seat counts as free only once the host has seen the hang-up; joining earlier could still
    // be refused.
    ASSERT_TRUE(Pump([&] { return host.Count(EventType::Disconnected) == 1; }));
    Side& late = Join(host);
    EXPECT_EQ(late.Count(EventType::Connected), 1);
    EXPECT_EQ(late.Count(EventType::Disconnected), 0);
  }
}

TEST_P(TransportTest, SilentPeersAndUnansweredConnectsTimeOut) {
  // The default time-out is ten seconds; half a second keeps the test short.
  TransportSettings quick;
  quick.timeoutSeconds = 0.5;
  Side& host = Host(2, quick);
  Side& silent = Join(host, quick);
  Side& lively = Join(host, quick);
  ASSERT_TRUE(Pump([&] { return host.Count(EventType::Connected) == 2; }));
  const PeerId silentOnHost = host.First(EventType::Connected)->peer;  // it joined first

  silent.polling = false;  // as if its machine froze
  // The frozen side stays in the pump list, but its Poll returns at once, so it sends and answers
  // nothing.
  ASSERT_TRUE(Pump([&] { return host.Count(EventType::Disconnected) == 1; }));
  EXPECT_EQ(host.First(EventType::Disconnected)->reason, DisconnectReason::Timeout);
  EXPECT_EQ(host.First(EventType::Disconnected)->peer, silentOnHost);
  // Only the frozen peer went: the other kept the link alive by answering pings.
  Settle(1.0);
  // The extra second is twice the time-out, long enough for the other peer to have been dropped
  // too if its link were not kept alive.
  EXPECT_EQ(host.Count(EventType::Disconnected), 1);
  EXPECT_EQ(lively.Count(EventType::Disconnected), 0);
  EXPECT_TRUE(lively.t->IsConnected(HostPeer(lively)));

  // Nobody listens on a port a stopped host gave back: the attempt ends in a time-out.
  Side& gone = Add(quick);
  ASSERT_TRUE(gone.t->Listen(kLoopback, 0, 1));
  // Read before Stop, while the transport still holds the port.
  const uint16_t freedPort = gone.t->BoundPort();
  gone.t->Stop();
  Side& lost = Add(quick);
  const PeerId attempt = lost.t->Connect(kLoopback, freedPort);
  // Connect returns an id even though nobody will answer; the failure comes later as a
  // Disconnected event carrying the same id.
  ASSERT_NE(attempt, kNoPeer);
  ASSERT_TRUE(Pump([&] { return lost.Count(EventType::Disconnected) == 1; }));
  EXPECT_EQ(lost.Count(EventType::Connected), 0);
  EXPECT_EQ(lost.First(EventType::Disconnected)->peer, attempt);
  EXPECT_EQ(lost.First(EventType::Disconnected)->reason, DisconnectReason::Timeout);
}

TEST_P(TransportTest, RoundTripTimeIsMeasuredOnBothSides) {
  TransportSettings quick;
  quick.timeoutSeconds = 1.0;  // pings every quarter of it
  Side& host = Host(1, quick);
  Side& client = Join(host, quick);
  ASSERT_TRUE(Pump([&] { return host.Count(EventType::Connected) == 1; }));
  const PeerId clientOnHost = host.First(EventType::Connected)->peer;
  const PeerId hostOnClient = HostPeer(client);
  // Long enough for three pings, due at about 0.25, 0.5 and 0.75 seconds.
  Settle(0.8);
  if (GetParam() == Kind::Memory) {
    // One step (50 ms) each way.
    EXPECT_EQ(host.t->RoundTripMs(clientOnHost), 100u);
    EXPECT_EQ(client.t->RoundTripMs(hostOnClient), 100u);
  } else {
    // Loopback is well under ENet's 500 ms starting guess once a real measurement came in.
    EXPECT_GE(host.t->RoundTripMs(clientOnHost), 1u);
    EXPECT_LT(host.t->RoundTripMs(clientOnHost), 400u);
    EXPECT_GE(client.t->RoundTripMs(hostOnClient), 1u);
    EXPECT_LT(client.t->RoundTripMs(hostOnClient), 400u);
  }
  EXPECT_EQ(host.t->RoundTripMs(99), 0u) << "unknown peer";
}

TEST_P(TransportTest, RefusedSendsAreCountedLoggedAndNeverArrive) {
  TransportSettings small;
  // Two channels make 0 and 1 the valid numbers, so the case with channel 2 tests the first one
  // out of range.
  small.channels = 2;
  small.maxMessageBytes = 64;
  Side& host = Host(1, small);
  // Uses Add and not Join, because the test needs the moment after Connect and before the host's
  // answer.
  Side& client = Add(small);
  const PeerId early = client.t->Connect(kLoopback, host.t->BoundPort());
  ASSERT_NE(early, kNoPeer);
  // Before the host has answered, the peer exists but cannot be sent to.
  EXPECT_FALSE(client.t->Send(early, 0, Text("too soon"), Delivery::Reliable));
  EXPECT_TRUE(client.Logged("not connected"));
  ASSERT_TRUE(Pump([&] { return client.Count(EventType::Connected) == 1; }));

  // One bad send and the words its log line must contain.
  struct Case {
    const char* name;
    PeerId peer;
    uint8_t channel;
    size_t size;
    const char* logMentions;
  };
  // Each case gets a single thing wrong, so the log line can only be about that: the wrong-peer
  // and wrong-channel sends have a harmless size of 4, and the 65-byte one a valid peer and
  // channel.
  const std::vector<Case> cases = {
      {"unknown peer", 77, 0, 4, "not connected"},
      {"the host's own client id", kNoPeer, 0, 4, "not connected"},
      {"channel out of range", early, 2, 4, "channel 2 out of range"},
      {"channel far out of range", early, 255, 4, "channel 255 out of range"},
      {"over the size limit", early, 0, 65, "65 bytes is over the limit of 64"},
  };
  // Starts from the present count, as the send that came too soon may already be in it.
  uint64_t dropped = client.t->Stats().packetsDropped;
  for (const Case& c : cases) {
    // Emptied before each send, so a matching line cannot be left over from an earlier case.
    client.log.clear();
    EXPECT_FALSE(client.t->Send(c.peer, c.channel, Bytes(c.size, 'x'), Delivery::Reliable)) << c.name;
    // Each refused send must add exactly one to the dropped count.
    EXPECT_EQ(client.t->Stats().packetsDropped, ++dropped) << c.name;
    EXPECT_TRUE(client.Logged(c.logMentions)) << c.name << ": " << (client.log.empty() ? "" : client.log[0]);
  }
  // Refused messages must not show up as sent, neither in the packet count nor in the bytes.
  EXPECT_EQ(client.t->Stats().packetsSent, 0u);
  EXPECT_EQ(client.t->Stats().payloadBytesSent, 0u);

  // Exactly at the limit is fine; it is the only thing the host ever receives.
  ASSERT_TRUE(client.t->Send(early, 1, Bytes(64, 'y'), Delivery::Reliable));
  ASSERT_TRUE(Pump([&] { return !host.Received().empty(); }));
  // Gives any refused message that slipped through time to arrive before the count is checked.
  Settle(0.1);
  ASSERT_EQ(host.Received().size(), 1u);
  EXPECT_EQ(host.Received()[0].data, Bytes(64, 'y'));
  EXPECT_EQ(host.Received()[0].channel, 1);

  // After a hang-up the old id is refused as well.
  client.t->Disconnect(early);
  EXPECT_FALSE(client.t->Send(early, 0, Text("late"), Delivery::Reliable));
}

TEST_P(TransportTest, LargeReliableAndUnreliableMessagesArriveIntact) {
  Side& host = Host(1);
  Side& client = Join(host);
  ASSERT_TRUE(Pump([&] { return host.Count(EventType::Connected) == 1; }));
  const PeerId to = HostPeer(client);

  // Far over one datagram: ENet has to cut it up and put it back together.
  Bytes big(100 * 1024);
  // Gives 7, 38, 69 and so on, wrapping at 256, so neighbouring bytes differ and a lost or shifted
  // one would show when the pieces are put together.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 31 + 7);
  ASSERT_TRUE(client.t->Send(to, 0, big, Delivery::Reliable));
  constexpr int kUnreliable = 30;
  for (int i = 0; i < kUnreliable; ++i) {
    // The payload is the message's own number eight times over, so the first byte is enough to
    // check the order on arrival.
    ASSERT_TRUE(client.t->Send(to, 2, Bytes(8, static_cast<uint8_t>(i)), Delivery::Unreliable));
  }
  // Waits for the big message only, since unreliable ones have no promised count to wait for.
  ASSERT_TRUE(Pump([&] {
    for (const Got& g : host.Received()) {
      if (g.channel == 0) return true;
    }
    return false;
  }));
  Settle(0.1);
  // Starts below zero so that message 0 passes the comparison. As it asks for strictly greater, a
  // duplicate would fail as well as a late arrival.
  int lastUnreliable = -1;
  int unreliable = 0;
  for (const Got& g : host.Received()) {
    if (g.channel == 0) {
      EXPECT_EQ(g.data, big);
      continue;
    }
    ASSERT_EQ(g.data.size(), 8u);
    EXPECT_GT(g.data[0], lastUnreliable) << "unreliable messages never arrive out of order";
    lastUnreliable = g.data[0];
    ++unreliable;
  }
  // Loopback and a lossless in-memory network lose nothing; a real network may.
  EXPECT_GT(unreliable, 0);
  if (GetParam() == Kind::Memory) {
    EXPECT_EQ(unreliable, kUnreliable);
  }
}

TEST_P(TransportTest, MisuseFailsWithAReasonInsteadOfMisbehaving) {
  // Settings out of range fall back to working values, and say so.
  TransportSettings bad;
  // Zero channels and a time-out that is not a number are both unusable; the checks below expect 4
  // channels and 10 seconds in their place.
  bad.channels = 0;
  bad.timeoutSeconds = std::numeric_limits<double>::quiet_NaN();
  Side& fixed = Add(bad);
  EXPECT_EQ(fixed.t->Settings().channels, 4);
  EXPECT_EQ(fixed.t->Settings().timeoutSeconds, 10.0);
  EXPECT_TRUE(fixed.Logged("channel count 0"));
  EXPECT_TRUE(fixed.Logged("time-out"));

  Side& host = Host(2);
  Side& other = Add();
  Side& client = Add();
  // There is no wait for the answer: a client that is still connecting must already refuse to
  // listen.
  ASSERT_NE(client.t->Connect(kLoopback, host.t->BoundPort()), kNoPeer);
  // Here call returns true if the misuse succeeded, so each one is expected to give false and
  // leave a reason in the LastError of who.
  struct Case {
    const char* name;
    Side* who;
    std::function<bool()> call;
    const char* errorMentions;
  };
  // The same unused transport serves the last five cases in turn. Each expects its own error and
  // not "already in use", so a failed call must leave it free for the next one.
  const std::vector<Case> cases = {
      {"listen twice", &host, [&] { return host.t->Listen(kLoopback, 0, 1); }, "already in use"},
      {"connect from a host", &host, [&] { return host.t->Connect(kLoopback, 9) != kNoPeer; }, "already in use"},
      {"listen from a client", &client, [&] { return client.t->Listen(kLoopback, 0, 1); }, "already in use"},
      {"negative limit", &other, [&] { return other.t->Listen(kLoopback, 0, -1); }, "connection limit"},
      {"huge limit", &other, [&] { return other.t->Listen(kLoopback, 0, 100000); }, "connection limit"},
      {"port taken", &other, [&] { return other.t->Listen(kLoopback, host.t->BoundPort(), 1); }, "listen"},
      {"connect to port 0", &other, [&] { return other.t->Connect(kLoopback, 0) != kNoPeer; }, "connect"},
      {"connect to no address", &other, [&] { return other.t->Connect("", 4000) != kNoPeer; }, "connect"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.call()) << c.name;
    // The error is read from the transport that made the call, since each one keeps its own.
    EXPECT_NE(c.who->t->LastError().find(c.errorMentions), std::string::npos) << c.name << ": " << c.who->t->LastError();
  }
  EXPECT_EQ(other.t->Mode(), TransportMode::Idle) << "failed calls leave the transport unused";
  // The host is still serving after all that.
  ASSERT_TRUE(Pump([&] { return host.Count(EventType::Connected) == 1; }));
}

// The generator names the runs after their Kind, so reports say Memory or Enet and not a bare
// index.
INSTANTIATE_TEST_SUITE_P(Both, TransportTest, ::testing::Values(Kind::Memory, Kind::Enet),
                         [](const auto& info) { return std::string(KindName(info.param)); });

// ---- The in-memory network's own promises: seeded loss, cut links, and a network that goes first.

struct MemoryPair {
  // Connects two plain MemoryTransports on a network the test can reach directly, to cut links,
  // count losses or read the clock. The constructor waits for the client's Connected but does not
  // check it, so tests that depend on the link assert it first.
  explicit MemoryPair(MemoryNetworkSettings s) : network(s) {
    host.t = std::make_unique<MemoryTransport>(network);
    client.t = std::make_unique<MemoryTransport>(network);
    EXPECT_TRUE(host.t->Listen("lan", 7777, 4));
    peer = client.t->Connect("lan", 7777);
    Pump([&] { return client.Count(EventType::Connected) == 1; });
  }
  // Runs at most 100 rounds of 50 ms, five seconds, unless told otherwise. It does not report
  // whether the goal was reached, so callers check for themselves.
  void Pump(const std::function<bool()>& done, int steps = 100) {
    for (int i = 0; i < steps && !done(); ++i) {
      host.Poll();
      client.Poll();
      network.Advance(0.05);
    }
  }
  // Declared before the sides, so that it is destroyed after their transports.
  MemoryNetwork network;
  Side host, client;
  PeerId peer = kNoPeer;
};

// Which of 200 unreliable messages got through.
std::vector<uint8_t> SurvivorsOfLossyRun(uint32_t seed) {
  // No latency and half of the unreliable messages lost, with the seed deciding which.
  MemoryPair pair(MemoryNetworkSettings{0, 0.5, seed});
  for (int i = 0; i < 200; ++i) {
    // Send must report success for every message, including those that are then lost: loss looks
    // like a network fault to the sender, not like a refusal.
    EXPECT_TRUE(pair.client.t->Send(pair.peer, 0, Bytes{static_cast<uint8_t>(i)}, Delivery::Unreliable));
  }
  EXPECT_TRUE(pair.client.t->Send(pair.peer, 1, Text("reliable"), Delivery::Reliable));
  // The condition never holds, so this is simply five rounds, enough for a network without
  // latency.
  pair.Pump([&] { return false; }, 5);
  std::vector<uint8_t> survivors;
  bool reliableArrived = false;
  for (const Got& g : pair.host.Received()) {
    if (g.channel == 1) reliableArrived = true;
    if (g.channel == 0) survivors.push_back(g.data[0]);
  }
  EXPECT_TRUE(reliableArrived) << "loss applies to unreliable messages only";
  // Every unreliable message is either received or counted as lost, and the reliable one must not
  // add to the losses.
  EXPECT_EQ(survivors.size() + pair.network.LostPackets(), 200u);
  return survivors;
}

TEST(MemoryNetwork, LossIsRepeatableForASeedAndOnlyHitsUnreliableMessages) {
  const std::vector<uint8_t> first = SurvivorsOfLossyRun(7);
  EXPECT_EQ(SurvivorsOfLossyRun(7), first);
  EXPECT_NE(SurvivorsOfLossyRun(8), first);
  // About 100 of 200 should survive. The bounds are wide on purpose and only rule out a loss rate
  // far from one half.
  EXPECT_GT(first.size(), 50u);
  EXPECT_LT(first.size(), 150u);
}

TEST(MemoryNetwork, LatencyHoldsMessagesForThatManySteps) {
  MemoryPair pair(MemoryNetworkSettings{3, 0.0, 1});
  ASSERT_EQ(pair.client.Count(EventType::Connected), 1);
  ASSERT_TRUE(pair.client.t->Send(pair.peer, 0, Text("hi"), Delivery::Reliable));
  // Polls before each step, so the host looks after 0, 1 and 2 steps and must find nothing; the
  // message is due after the third.
  for (int step = 0; step < 3; ++step) {
    pair.host.Poll();
    EXPECT_TRUE(pair.host.Received().empty()) << "step " << step;
    pair.network.Advance(0.05);
  }
  pair.host.Poll();
  EXPECT_EQ(pair.host.Received().size(), 1u);
}

TEST(MemoryNetwork, ACutLinkTimesOutBothEnds) {
  MemoryPair pair(MemoryNetworkSettings{});
  ASSERT_EQ(pair.client.Count(EventType::Connected), 1);
  // The casts hold because MemoryPair builds both sides as MemoryTransport.
  pair.network.CutLink(static_cast<MemoryTransport&>(*pair.host.t), static_cast<MemoryTransport&>(*pair.client.t));
  // The sender cannot know that the link is cut, so the send is accepted and its message just
  // never arrives.
  EXPECT_TRUE(pair.client.t->Send(pair.peer, 0, Text("into the void"), Delivery::Reliable));
  // Allows 400 steps, 20 seconds of network time, because the usual 100 would stop after five,
  // before the ten-second time-out.
  pair.Pump([&] { return pair.host.Count(EventType::Disconnected) + pair.client.Count(EventType::Disconnected) == 2; },
            400);
  ASSERT_EQ(pair.host.Count(EventType::Disconnected), 1);
  ASSERT_EQ(pair.client.Count(EventType::Disconnected), 1);
  EXPECT_EQ(pair.host.First(EventType::Disconnected)->reason, DisconnectReason::Timeout);
  EXPECT_EQ(pair.client.First(EventType::Disconnected)->reason, DisconnectReason::Timeout);
  EXPECT_TRUE(pair.host.Received().empty());
  // The default ten seconds, in 50 ms steps: not a moment before.
  EXPECT_GE(pair.network.Now(), 10.0);
}

TEST(MemoryNetwork, TransportsOutlivingTheirNetworkFailSafely) {
  auto network = std::make_unique<MemoryNetwork>();
  std::vector<std::string> log;
  MemoryTransport host(*network, TransportSettings{.log = [&log](std::string_view line) { log.emplace_back(line); }});
  ASSERT_TRUE(host.Listen("lan", 1, 1));
  // Destroys the network while the transport still refers to it. From here on each call must fail
  // or do nothing, without touching it.
  network.reset();
  EXPECT_TRUE(host.Poll().empty());
  EXPECT_FALSE(host.Send(1, 0, Text("x"), Delivery::Reliable));
  host.Stop();
  EXPECT_FALSE(host.Listen("lan", 1, 1));
  EXPECT_NE(host.LastError().find("network is gone"), std::string::npos);
  // Poll and Stop must stay silent, so only the two calls that were refused have logged a line.
  EXPECT_EQ(log.size(), 2u) << "the refused send and the failed listen";
}

}  // namespace
}  // namespace eng::net::testing
