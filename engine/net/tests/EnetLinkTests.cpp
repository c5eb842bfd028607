// How the ENet link holds up and lets go, on ENet's own clock stepped by the test: a relay between
// client and host throws chosen datagrams away, frames stall the way a loaded machine stalls them,
// and the checks count ENet milliseconds, never the wall clock (loopback only).

#include <gtest/gtest.h>

#include <enet/enet.h>

#include <algorithm>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/net/tests/TransportHarness.h"

namespace eng::net::testing {
namespace {

constexpr const char* kLoopback = "127.0.0.1";

// ENet reads time from one process-wide clock; every tick sets it, so between two ticks only the
// few microseconds the test itself takes pass.
struct SteppedClock {
  SteppedClock() : now(enet_time_get() + 1000) { enet_time_set(now); }
  void Advance(enet_uint32 ms) {
    now += ms;
    enet_time_set(now);
  }
  enet_uint32 now;
};

// Sits between a client and a host and forwards every datagram, unless `drop` says otherwise.
struct Relay {
  using Rule = std::function<bool(bool toHost, std::span<const uint8_t> datagram)>;

  explicit Relay(uint16_t hostPort) {
    front = Open();
    back = Open();
    enet_address_set_host(&host, kLoopback);
    host.port = hostPort;
    ENetAddress bound{};
    enet_socket_get_address(front, &bound);
    port = bound.port;
  }
  ~Relay() {
    enet_socket_destroy(front);
    enet_socket_destroy(back);
  }
  static ENetSocket Open() {
    ENetSocket s = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    ENetAddress own{};
    enet_address_set_host(&own, kLoopback);
    enet_socket_bind(s, &own);
    enet_socket_set_option(s, ENET_SOCKOPT_NONBLOCK, 1);
    return s;
  }
  void Pump() {
    Forward(front, back, true);
    Forward(back, front, false);
  }
  void Forward(ENetSocket from, ENetSocket out, bool toHost) {
    uint8_t data[ENET_PROTOCOL_MAXIMUM_MTU];
    for (;;) {
      ENetBuffer buffer{data, sizeof data};
      ENetAddress sender{};
      const int n = enet_socket_receive(from, &sender, &buffer, 1);
      if (n <= 0) return;
      if (toHost) {
        client = sender;
        knowClient = true;
      }
      if (drop && drop(toHost, std::span<const uint8_t>(data, static_cast<size_t>(n)))) continue;
      if (!toHost && !knowClient) continue;
      ENetBuffer send{data, static_cast<size_t>(n)};
      enet_socket_send(out, toHost ? &host : &client, &send, 1);
    }
  }

  ENetSocket front, back;
  ENetAddress host{}, client{};
  bool knowClient = false;
  uint16_t port = 0;
  Rule drop;
};

bool Contains(std::span<const uint8_t> datagram, const Bytes& needle) {
  return std::search(datagram.begin(), datagram.end(), needle.begin(), needle.end()) != datagram.end();
}

constexpr enet_uint32 kFrameMs = 16;

// A host and a client of our transport with the relay between them, on the default settings the
// game plays with (10 s of silence drops a peer).
struct SteppedLink {
  SteppedLink() {
    host.t = std::make_unique<EnetTransport>(TransportSettings{.log = [](std::string_view) {}});
    client.t = std::make_unique<EnetTransport>(TransportSettings{.log = [](std::string_view) {}});
    EXPECT_TRUE(host.t->Listen(kLoopback, 0, 2));
    relay = std::make_unique<Relay>(host.t->BoundPort());
    toHost = client.t->Connect(kLoopback, relay->port);
    EXPECT_TRUE(Until([&] { return client.Count(EventType::Connected) == 1 && host.Count(EventType::Connected) == 1; },
                      5000));
    toClient = host.First(EventType::Connected)->peer;
  }
  // One frame on each side, in the order a datagram and its answer travel.
  void Frame() {
    clock.Advance(kFrameMs);
    if (++frames % clientFrameEvery == 0) client.Poll();
    relay->Pump();
    host.Poll();
    relay->Pump();
  }
  bool Until(const std::function<bool()>& done, enet_uint32 ms) {
    for (enet_uint32 t = 0; t < ms; t += kFrameMs) {
      Frame();
      if (done()) return true;
    }
    return done();
  }
  bool Dropped() const { return client.Count(EventType::Disconnected) + host.Count(EventType::Disconnected) > 0; }
  int ReceivedOn(uint8_t channel) const {
    int n = 0;
    for (const Got& g : host.Received()) n += g.channel == channel ? 1 : 0;
    return n;
  }

  SteppedClock clock;
  Side host, client;
  std::unique_ptr<Relay> relay;
  PeerId toHost = kNoPeer, toClient = kNoPeer;
  int frames = 0;
  int clientFrameEvery = 1;  // the client's frames take this many of the host's
};

// What a loaded machine does to the link before the loss: the host misses frames for 3 s while the
// client keeps talking, then the client's own frames take 1.5 s each for a while, as a world loading beside seven others does
// (its round-trip estimate, and with it the first resend time of its next datagram, grows to
// seconds).
void StallBothWays(SteppedLink& link) {
  for (int i = 0; i < 60; ++i) {
    link.client.t->Send(link.toHost, 0, Text("warm " + std::to_string(i)), Delivery::Reliable);
    link.Frame();
  }
  link.host.polling = false;
  for (int i = 0; i < 3000 / static_cast<int>(kFrameMs); ++i) {
    link.client.t->Send(link.toHost, 0, Text("while the host stalls " + std::to_string(i)), Delivery::Reliable);
    link.Frame();
  }
  link.host.polling = true;
  link.clientFrameEvery = 1500 / static_cast<int>(kFrameMs);
  for (int i = 0; i < 8 * link.clientFrameEvery; ++i) {
    if (link.frames % link.clientFrameEvery == 0) {
      link.client.t->Send(link.toHost, 0, Text("a slow frame"), Delivery::Reliable);
    }
    link.Frame();
  }
  link.clientFrameEvery = 1;
}

struct LossCase {
  const char* name;
  size_t headBytes;      // the lost message; past a datagram, its other pieces go in datagrams of their own
  bool streamAlongside;  // the client keeps sending on another channel meanwhile
};

// A reliable message whose first datagram is lost four times running, right after the stalls,
// costs neither side the link and arrives whole once a resend gets through, soon, while what the
// client sends on another channel meanwhile keeps arriving. Before, the first resend wait was taken
// from the stalled round trips (seconds) and doubled at each loss, ENet's pings were held back while
// data waited and its silence timer restarted at each resend: the link went at the third loss,
// whose wait alone passed the time-out.
TEST(EnetLink, AReliableDatagramLostFourTimesRunningAfterStalledFramesCostsNoLink) {
  const LossCase cases[] = {{"a quiet client, a short message", 200, false},
                            {"a client that keeps talking, a message of three datagrams", 3000, true}};
  for (const LossCase& c : cases) {
    SCOPED_TRACE(c.name);
    SteppedLink link;
    StallBothWays(link);
    ASSERT_FALSE(link.Dropped()) << "the stalls alone are shorter than the time-out";

    const Bytes marker = Text("the datagram that is lost");
    Bytes head = marker;
    head.resize(c.headBytes, 'x');
    int losses = 0;
    link.relay->drop = [&](bool toHost, std::span<const uint8_t> d) {
      if (!toHost || losses >= 4 || !Contains(d, marker)) return false;
      ++losses;
      return true;
    };
    const int streamBefore = link.ReceivedOn(2);
    ASSERT_TRUE(link.client.t->Send(link.toHost, 1, head, Delivery::Reliable));
    int streamed = 0;
    enet_uint32 headArrivedAfter = 0;
    int streamArrivedMeanwhile = 0;
    for (enet_uint32 t = 0; t < 120000 && headArrivedAfter == 0; t += kFrameMs) {
      if (c.streamAlongside && t % 96 == 0) {
        link.client.t->Send(link.toHost, 2, Text("alongside " + std::to_string(streamed++)), Delivery::Reliable);
      }
      link.Frame();
      if (link.Dropped()) {
        ADD_FAILURE() << "link lost " << t << " ms after the message, " << losses << " losses";
        break;
      }
      if (link.ReceivedOn(1) > 0) {
        headArrivedAfter = t;
        streamArrivedMeanwhile = link.ReceivedOn(2) - streamBefore;
      }
    }
    if (link.Dropped()) continue;
    EXPECT_EQ(losses, 4);
    // Each resend within a quarter of the time-out, though the first wait was seconds and doubles.
    const auto quarter = static_cast<enet_uint32>(link.client.t->Settings().timeoutSeconds * 250.0);
    EXPECT_LE(headArrivedAfter, 4 * quarter + 250);
    std::vector<Got> got = link.host.Received();
    auto it = std::find_if(got.begin(), got.end(), [](const Got& g) { return g.channel == 1; });
    ASSERT_NE(it, got.end());
    EXPECT_EQ(it->data, head);
    if (c.streamAlongside) {
      // Sent every 96 ms: all but the one or two still on the way came through during the resends.
      EXPECT_GE(streamArrivedMeanwhile, streamed - 2) << "of " << streamed << " sent";
    }
    // And the link still carries what comes next.
    ASSERT_TRUE(link.client.t->Send(link.toHost, 1, Text("next"), Delivery::Reliable));
    ASSERT_TRUE(link.Until([&] { return link.ReceivedOn(1) == 2; }, 2000));
    EXPECT_FALSE(link.Dropped());
  }
}

struct SilenceCase {
  const char* name;
  bool hostTalks;  // the host keeps sending to the silent client every frame
};

// A client that goes silent (its machine froze, its cable was pulled) is dropped by the host once
// nothing has been heard from it for the time-out: not before, and not whenever the doubling
// resends of one datagram happen to be checked next.
TEST(EnetLink, ASilentPeerIsDroppedWithinASecondOfTheTimeout) {
  const SilenceCase cases[] = {{"an idle link", false}, {"a host still sending", true}};
  for (const SilenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    SteppedLink link;
    for (int i = 0; i < 120; ++i) {
      link.host.t->Send(link.toClient, 0, Text("state " + std::to_string(i)), Delivery::Reliable);
      link.Frame();
    }
    ASSERT_FALSE(link.Dropped());
    link.relay->drop = [](bool, std::span<const uint8_t>) { return true; };
    const enet_uint32 silentFrom = link.clock.now;
    for (int i = 0; i < 30000 / static_cast<int>(kFrameMs) && link.host.Count(EventType::Disconnected) == 0; ++i) {
      if (c.hostTalks) link.host.t->Send(link.toClient, 0, Text("more state"), Delivery::Reliable);
      link.Frame();
    }
    ASSERT_EQ(link.host.Count(EventType::Disconnected), 1);
    EXPECT_EQ(link.host.First(EventType::Disconnected)->reason, DisconnectReason::Timeout);
    EXPECT_EQ(link.host.First(EventType::Disconnected)->peer, link.toClient);
    const double after = (link.clock.now - silentFrom) / 1000.0;
    const double timeout = link.host.t->Settings().timeoutSeconds;
    EXPECT_GE(after, timeout - 0.1);  // the last answer came a frame before the silence
    EXPECT_LE(after, timeout + 1.0);
  }
}

}  // namespace
}  // namespace eng::net::testing
