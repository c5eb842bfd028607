// What only the real network can show: a peer that breaks the transport's rules (driven through raw
// ENet and raw UDP), a host whose first messages overtake its welcome, and a host and a client in
// two separate processes.

#include <gtest/gtest.h>

#include <enet/enet.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/tests/TransportHarness.h"

namespace eng::net::testing {
namespace {

constexpr const char* kLoopback = "127.0.0.1";

// Our transport plus its log, kept where the log callback can find it.
struct Logged {
  explicit Logged(TransportSettings settings = {}) {
    settings.log = [this](std::string_view line) { side.log.emplace_back(line); };
    side.t = std::make_unique<EnetTransport>(settings);
  }
  Side side;
};

// A bare ENet endpoint that speaks to our transport without following its rules.
struct RawEnet {
  RawEnet() { EXPECT_EQ(enet_initialize(), 0); }
  ~RawEnet() {
    if (host) enet_host_destroy(host);
  }
  bool Listen(size_t channels) {
    ENetAddress addr{};
    enet_address_set_host(&addr, kLoopback);
    addr.port = 0;
    host = enet_host_create(&addr, 4, channels, 0, 0);
    if (!host) return false;
    ENetAddress bound{};
    enet_socket_get_address(host->socket, &bound);
    port = bound.port;
    return true;
  }
  bool Connect(uint16_t to, size_t channels) {
    host = enet_host_create(nullptr, 1, channels, 0, 0);
    if (!host) return false;
    ENetAddress addr{};
    enet_address_set_host(&addr, kLoopback);
    addr.port = to;
    peer = enet_host_connect(host, &addr, channels, 0);
    return peer != nullptr;
  }
  // Services ENet once; remembers the peer of a connect.
  void Service() {
    ENetEvent ev;
    while (enet_host_service(host, &ev, 0) > 0) {
      if (ev.type == ENET_EVENT_TYPE_CONNECT) {
        peer = ev.peer;
        connected = true;
      }
      if (ev.type == ENET_EVENT_TYPE_DISCONNECT) connected = false;
      if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
    }
  }
  void Send(enet_uint8 channel, const Bytes& bytes) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    ASSERT_EQ(enet_peer_send(peer, channel, packet), 0);
    enet_host_flush(host);
  }

  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  uint16_t port = 0;
  bool connected = false;
};

// Polls our side and services the raw one until `done` holds (bounded; a sanitizer build is slow).
bool PumpWith(Side& ours, RawEnet& raw, const std::function<bool()>& done, int millis = 5000) {
  for (int i = 0; i < millis; ++i) {
    ours.Poll();
    raw.Service();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

TEST(EnetTransport, RuleBreakingPeersAreCountedLoggedAndSurvived) {
  TransportSettings settings;
  settings.channels = 2;
  Logged host(settings);
  ASSERT_TRUE(host.side.t->Listen(kLoopback, 0, 2));
  RawEnet raw;
  ASSERT_TRUE(raw.Connect(host.side.t->BoundPort(), 3));
  ASSERT_TRUE(PumpWith(host.side, raw, [&] { return raw.connected && host.side.Count(EventType::Connected) == 1; }));

  // The control channel carries only the host's welcome; anything a client puts there is broken.
  const std::vector<Bytes> badControl = {{0x99}, {}, {1, 2, 3}, {1}};
  for (const Bytes& b : badControl) raw.Send(0, b);
  // Plain UDP junk at the host's port: cut ENet headers, noise, an empty datagram.
  ENetSocket junk = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  ASSERT_NE(junk, ENET_SOCKET_NULL);
  ENetAddress to{};
  enet_address_set_host(&to, kLoopback);
  to.port = host.side.t->BoundPort();
  std::mt19937 rng(99);
  for (int i = 0; i < 200; ++i) {
    std::vector<uint8_t> noise(rng() % 64);
    for (auto& x : noise) x = static_cast<uint8_t>(rng());
    ENetBuffer buf{noise.data(), noise.size()};
    enet_socket_send(junk, &to, &buf, 1);
  }
  enet_socket_destroy(junk);

  // A proper message afterwards still arrives: the link survived all of it.
  raw.Send(2, Text("still here"));
  ASSERT_TRUE(PumpWith(host.side, raw, [&] { return !host.side.Received().empty(); }));
  const TransportStats& stats = host.side.t->Stats();
  EXPECT_EQ(stats.malformed, badControl.size());
  EXPECT_TRUE(host.side.Logged("malformed control message"));
  ASSERT_EQ(host.side.Received().size(), 1u);
  EXPECT_EQ(host.side.Received()[0].data, Text("still here"));
  EXPECT_EQ(host.side.Received()[0].channel, 1);
  EXPECT_EQ(host.side.Count(EventType::Disconnected), 0);
}

TEST(EnetTransport, MessagesThatOvertakeTheWelcomeAreHeldUntilIt) {
  RawEnet raw;
  ASSERT_TRUE(raw.Listen(5));
  Logged client;
  const PeerId id = client.side.t->Connect(kLoopback, raw.port);
  ASSERT_NE(id, kNoPeer);
  ASSERT_TRUE(PumpWith(client.side, raw, [&] { return raw.connected; }));

  // As after a lost welcome: the user messages come first.
  raw.Send(1, Text("first"));
  raw.Send(2, Text("second"));
  PumpWith(client.side, raw, [] { return false; }, 50);
  EXPECT_EQ(client.side.Count(EventType::Connected), 0) << "no welcome yet";
  EXPECT_TRUE(client.side.Received().empty());
  raw.Send(0, Bytes{1});  // the welcome

  ASSERT_TRUE(PumpWith(client.side, raw, [&] { return client.side.Received().size() == 2; }));
  ASSERT_EQ(client.side.events.size(), 3u);
  EXPECT_EQ(client.side.events[0].type, EventType::Connected);
  EXPECT_EQ(client.side.events[0].peer, id);
  EXPECT_EQ(client.side.events[1].data, Text("first"));
  EXPECT_EQ(client.side.events[1].channel, 0);
  EXPECT_EQ(client.side.events[2].data, Text("second"));
  EXPECT_EQ(client.side.events[2].channel, 1);
  EXPECT_EQ(client.side.t->Stats().packetsDropped, 0u);
}

TEST(EnetTransport, AHostThatNeverWelcomesIsTimedOut) {
  RawEnet raw;
  ASSERT_TRUE(raw.Listen(5));
  TransportSettings quick;
  quick.timeoutSeconds = 0.3;
  Logged client(quick);
  ASSERT_NE(client.side.t->Connect(kLoopback, raw.port), kNoPeer);
  ASSERT_TRUE(PumpWith(client.side, raw, [&] { return raw.connected; }));
  raw.Send(0, Bytes{7, 7});  // not a welcome
  raw.Send(1, Text("held and then thrown away"));
  ASSERT_TRUE(PumpWith(client.side, raw, [&] { return client.side.Count(EventType::Disconnected) == 1; }));
  EXPECT_EQ(client.side.First(EventType::Disconnected)->reason, DisconnectReason::Timeout);
  EXPECT_EQ(client.side.Count(EventType::Connected), 0);
  EXPECT_TRUE(client.side.Received().empty());
  EXPECT_EQ(client.side.t->Stats().malformed, 1u);
}

// ---- Floods: junk from an address with no connection, sent between the host's polls.

// A plain UDP socket on its own loopback address, so its datagrams are a stranger's.
struct Flooder {
  explicit Flooder(const char* from, uint16_t toPort) : rng(7) {
    socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    ENetAddress own{};
    enet_address_set_host(&own, from);
    bound = socket != ENET_SOCKET_NULL && enet_socket_bind(socket, &own) == 0;
    enet_address_set_host(&to, kLoopback);
    to.port = toPort;
  }
  ~Flooder() {
    if (socket != ENET_SOCKET_NULL) enet_socket_destroy(socket);
  }
  void Send(int count) {
    for (int i = 0; i < count; ++i) {
      uint8_t noise[48];
      for (auto& x : noise) x = static_cast<uint8_t>(rng());
      ENetBuffer buf{noise, 4 + rng() % (sizeof noise - 4)};
      if (enet_socket_send(socket, &to, &buf, 1) > 0) ++sent;
    }
  }
  ENetSocket socket;
  ENetAddress to{};
  bool bound = false;
  std::mt19937 rng;
  uint64_t sent = 0;
};

struct FloodedPair {
  explicit FloodedPair(TransportSettings settings) : host(settings), client(settings) {
    EXPECT_TRUE(host.side.t->Listen(kLoopback, 0, 4));
    id = client.side.t->Connect(kLoopback, host.side.t->BoundPort());
    for (int i = 0; i < 5000 && !(host.side.Count(EventType::Connected) && client.side.Count(EventType::Connected)); ++i) {
      host.side.Poll();
      client.side.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(client.side.Count(EventType::Connected), 1);
  }
  Logged host;
  Logged client;
  PeerId id = kNoPeer;
};

// Each frame brings more junk than ENet reads in one pass (256 datagrams), as much as a small
// socket buffer holds. A host that stops at the first pass without an event reads the player a
// frame late, falls further behind on the frames where the player says nothing, and once the
// buffer is full the kernel throws the player's datagrams away with the junk.
TEST(EnetTransport, AFloodIsDrainedEveryPollAndThePlayerStaysInStep) {
  TransportSettings settings;
  settings.channels = 1;
  settings.receiveBudgetSeconds = 0.5;  // the drain is under test here, not the budget
  FloodedPair pair(settings);
  Flooder flood("127.0.0.2", pair.host.side.t->BoundPort());
  ASSERT_TRUE(flood.bound);
  constexpr int kFrames = 200;
  constexpr int kJunkPerFrame = 400;
  constexpr int kFramesPerMessage = 4;
  for (int frame = 0; frame < kFrames; ++frame) {
    flood.Send(kJunkPerFrame);
    if (frame % kFramesPerMessage == 0) {
      ASSERT_TRUE(pair.client.side.t->Send(pair.id, 0, Text("frame " + std::to_string(frame)), Delivery::Reliable));
      pair.client.side.t->Flush();
    }
    pair.host.side.Poll();
    pair.client.side.Poll();
    // Read in the poll after it was sent: a retransmission would come hundreds of frames late.
    ASSERT_EQ(pair.host.side.Received().size(), static_cast<size_t>(frame / kFramesPerMessage + 1)) << "frame " << frame;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const std::vector<Got> got = pair.host.side.Received();
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].data, Text("frame " + std::to_string(i * kFramesPerMessage)));
  }
  EXPECT_EQ(pair.host.side.Count(EventType::Disconnected), 0);
  EXPECT_EQ(pair.client.side.Count(EventType::Disconnected), 0);
  // One stranger gets a few dozen datagrams a second looked at; the rest is dropped and counted.
  const TransportStats& stats = pair.host.side.t->Stats();
  EXPECT_GT(stats.strangerDatagramsDropped, flood.sent / 2);
  EXPECT_LE(stats.strangerDatagramsDropped, flood.sent);
  EXPECT_EQ(stats.receiveBudgetSpent, 0u);
}

TEST(EnetTransport, AFloodingAddressDoesNotKeepANewPlayerOut) {
  TransportSettings settings;
  settings.channels = 1;
  Logged host(settings);
  ASSERT_TRUE(host.side.t->Listen(kLoopback, 0, 4));
  Flooder flood("127.0.0.3", host.side.t->BoundPort());
  ASSERT_TRUE(flood.bound);
  // Spend the flooder's own allowance before the newcomer knocks, then keep flooding.
  flood.Send(200);
  host.side.Poll();
  Logged newcomer(settings);
  ASSERT_NE(newcomer.side.t->Connect(kLoopback, host.side.t->BoundPort()), kNoPeer);
  bool joined = false;
  for (int i = 0; i < 5000 && !joined; ++i) {
    flood.Send(100);
    host.side.Poll();
    newcomer.side.Poll();
    joined = host.side.Count(EventType::Connected) == 1 && newcomer.side.Count(EventType::Connected) == 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(joined);
  EXPECT_GT(host.side.t->Stats().strangerDatagramsDropped, 100u);
}

// A poll whose budget runs out says so and leaves the rest, in order, to the next one.
TEST(EnetTransport, ASpentReceiveBudgetLeavesTheRestForTheNextPoll) {
  TransportSettings settings;
  settings.channels = 1;
  settings.receiveBudgetSeconds = 1e-9;
  FloodedPair pair(settings);
  Flooder flood("127.0.0.4", pair.host.side.t->BoundPort());
  ASSERT_TRUE(flood.bound);
  flood.Send(300);  // more than one pass of ENet's
  ASSERT_TRUE(pair.client.side.t->Send(pair.id, 0, Text("behind the junk"), Delivery::Reliable));
  pair.client.side.t->Flush();
  pair.host.side.Poll();
  EXPECT_EQ(pair.host.side.t->Stats().receiveBudgetSpent, 1u);
  EXPECT_TRUE(pair.host.side.Received().empty());
  for (int i = 0; i < 20 && pair.host.side.Received().empty(); ++i) pair.host.side.Poll();
  ASSERT_EQ(pair.host.side.Received().size(), 1u);
  EXPECT_EQ(pair.host.side.Received()[0].data, Text("behind the junk"));
}

// ---- Two processes: the child is a client that echoes what it hears until told goodbye.

enum ChildExit { kChildOk = 0, kNoPort = 10, kNoConnect, kNoGoodbye, kNoHangUp };

int RunEchoClient(int portPipe) {
  uint16_t port = 0;
  if (read(portPipe, &port, sizeof port) != sizeof port || port == 0) return kNoPort;
  EnetTransport t(TransportSettings{.log = [](std::string_view) {}});
  const PeerId host = t.Connect(kLoopback, port);
  bool connected = false;
  bool goodbye = false;
  for (int i = 0; i < 20000 && !goodbye; ++i) {
    for (const Event& e : t.Poll()) {
      if (e.type == EventType::Connected) {
        connected = true;
        const std::string hello = "hello from " + std::to_string(getpid());
        t.Send(host, 0, Bytes(hello.begin(), hello.end()), Delivery::Reliable);
      }
      if (e.type == EventType::Disconnected) return connected ? kNoGoodbye : kNoConnect;
      if (e.type == EventType::Received) {
        const std::string text(e.data.begin(), e.data.end());
        if (text == "bye") {
          goodbye = true;
          break;
        }
        const std::string echo = "echo:" + text;
        t.Send(host, e.channel, Bytes(echo.begin(), echo.end()), Delivery::Reliable);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!goodbye) return connected ? kNoGoodbye : kNoConnect;
  t.Disconnect(host);
  // The hang-up leaves once queued messages are out; keep servicing until it has.
  for (int i = 0; i < 2000; ++i) {
    for (const Event& e : t.Poll()) {
      if (e.type == EventType::Disconnected) {
        for (int k = 0; k < 100; ++k) {
          t.Flush();
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return kChildOk;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return kNoHangUp;
}

TEST(EnetTransport, HostAndClientInTwoProcesses) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Forked before the host opens its socket, so the child holds no copy of it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[1]);
    _exit(RunEchoClient(fds[0]));
  }
  close(fds[0]);
  struct Reaper {
    pid_t pid;
    bool reaped = false;
    ~Reaper() {
      if (!reaped) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  } reaper{child};

  Logged host;
  ASSERT_TRUE(host.side.t->Listen(kLoopback, 0, 1)) << host.side.t->LastError();
  const uint16_t port = host.side.t->BoundPort();
  ASSERT_EQ(write(fds[1], &port, sizeof port), static_cast<ssize_t>(sizeof port));
  close(fds[1]);

  EnetWorld world;
  std::vector<Side*> sides = {&host.side};
  ASSERT_TRUE(PumpUntil(world, sides, [&] { return host.side.Received().size() == 1; }, 10.0));
  const Got hello = host.side.Received()[0];
  EXPECT_EQ(std::string(hello.data.begin(), hello.data.end()), "hello from " + std::to_string(child));
  EXPECT_EQ(host.side.First(EventType::Connected)->peer, hello.peer);

  for (int i = 1; i <= 5; ++i) {
    ASSERT_TRUE(host.side.t->Send(hello.peer, static_cast<uint8_t>(i % 4), Text("ping " + std::to_string(i)),
                                  Delivery::Reliable));
  }
  ASSERT_TRUE(PumpUntil(world, sides, [&] { return host.side.Received().size() == 6; }, 10.0));
  const std::vector<Got> got = host.side.Received();
  for (int i = 1; i <= 5; ++i) {
    const Got& echo = got[i];
    EXPECT_EQ(echo.data, Text("echo:ping " + std::to_string(i)));
    EXPECT_EQ(echo.channel, i % 4);
  }
  EXPECT_GE(host.side.t->RoundTripMs(hello.peer), 1u);

  ASSERT_TRUE(host.side.t->Send(hello.peer, 0, Text("bye"), Delivery::Reliable));
  ASSERT_TRUE(PumpUntil(world, sides, [&] { return host.side.Count(EventType::Disconnected) == 1; }, 10.0));
  EXPECT_EQ(host.side.First(EventType::Disconnected)->reason, DisconnectReason::Closed);

  int status = 0;
  for (int i = 0; i < 10000 && !reaper.reaped; ++i) {
    reaper.reaped = waitpid(child, &status, WNOHANG) == child;
    if (!reaper.reaped) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(reaper.reaped) << "the client process did not finish";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kChildOk);
  EXPECT_GT(host.side.t->Stats().bytesReceived, host.side.t->Stats().payloadBytesReceived);
}

}  // namespace
}  // namespace eng::net::testing
