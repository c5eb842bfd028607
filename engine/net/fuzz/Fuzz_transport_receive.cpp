// Whatever arrives at the real transport (ENet on loopback) - messages on any channel, the control
// channel included, raw datagrams from a stranger, raw datagrams from the connected peer's own
// socket - it reports only what its rules allow (channels in range, sizes under the limit, one
// Connected before anything Received) and a sound message afterwards still arrives while the link
// stands.
//
// Input: one mode byte (even: ours is the host, odd: ours is a client of a bare ENet host), then
// records: a kind byte (0 message, 1 stranger datagram, 2 datagram from the peer's socket), a length
// byte and that many bytes. A message's first byte picks its ENet channel.
#include <enet/enet.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "engine/net/EnetTransport.h"

namespace {

using namespace eng::net;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "fuzz_transport_receive: %s\n", why.c_str());
  std::abort();
}

constexpr int kUserChannels = 2;
constexpr size_t kMaxMessage = 1024;
constexpr int kSpins = 2000;

TransportSettings Settings() {
  TransportSettings s;
  s.channels = kUserChannels;
  s.maxMessageBytes = kMaxMessage;
  s.log = [](std::string_view) {};
  // Every datagram here is looked at: the limit for strangers has its own test.
  s.strangerDatagramsPerAddress = 1e6;
  s.strangerDatagramsTotal = 1e6;
  return s;
}

ENetAddress Loopback(uint16_t port) {
  ENetAddress a{};
  enet_address_set_host(&a, "127.0.0.1");
  a.port = port;
  return a;
}

struct Ours {
  EnetTransport t{Settings()};
  bool connected = false;
  bool gone = false;
  int received = 0;
  std::vector<uint8_t> last;
  void Poll() {
    for (const Event& e : t.Poll()) {
      switch (e.type) {
        case EventType::Connected:
          if (connected) Fail("a second Connected on one link");
          connected = true;
          break;
        case EventType::Disconnected: gone = true; break;
        case EventType::Received:
          if (!connected || gone) Fail("a message reported outside a connection");
          if (e.channel >= kUserChannels) Fail("a message on a channel out of range");
          if (e.data.size() > kMaxMessage) Fail("a message over the size limit");
          ++received;
          last.assign(e.data.begin(), e.data.end());
          break;
      }
    }
  }
};

struct Bare {
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  bool connected = false;
  ~Bare() {
    if (host) enet_host_destroy(host);
  }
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
  void Send(uint8_t channel, std::span<const uint8_t> bytes) {
    if (!connected || channel >= peer->channelCount) return;
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(peer, channel, p) < 0) enet_packet_destroy(p);
    enet_host_flush(host);
  }
};

void Pump(Ours& ours, Bare& bare, int spins) {
  for (int i = 0; i < spins; ++i) {
    ours.Poll();
    bare.Service();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enet_initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool oursHosts = data[0] % 2 == 0;
  Ours ours;
  Bare bare;
  uint16_t oursPort = 0;
  if (oursHosts) {
    if (!ours.t.Listen("127.0.0.1", 0, 2)) Fail("cannot listen");
    oursPort = ours.t.BoundPort();
    bare.host = enet_host_create(nullptr, 1, kUserChannels + 2, 0, 0);
    const ENetAddress to = Loopback(oursPort);
    bare.peer = enet_host_connect(bare.host, &to, kUserChannels + 2, 0);
  } else {
    const ENetAddress own = Loopback(0);
    bare.host = enet_host_create(&own, 2, kUserChannels + 2, 0, 0);
    ENetAddress bound{};
    enet_socket_get_address(bare.host->socket, &bound);
    if (ours.t.Connect("127.0.0.1", bound.port) == kNoPeer) Fail("cannot connect");
  }
  for (int i = 0; i < kSpins && !(bare.connected && (ours.connected || !oursHosts)); ++i) Pump(ours, bare, 1);
  if (!bare.connected) Fail("the bare side never connected");
  ENetAddress oursAddress = oursHosts ? Loopback(oursPort) : bare.peer->address;

  ENetSocket stranger = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
  std::span<const uint8_t> rest(data + 1, size - 1);
  int records = 0;
  bool forged = false;
  while (rest.size() >= 2 && records++ < 64) {
    const uint8_t kind = rest[0] % 3;
    const size_t length = std::min<size_t>(rest[1], rest.size() - 2);
    std::span<const uint8_t> bytes = rest.subspan(2, length);
    rest = rest.subspan(2 + length);
    if (kind == 0) {
      const uint8_t channel = bytes.empty() ? 1 : bytes[0] % (kUserChannels + 2);
      bare.Send(channel, bytes.empty() ? bytes : bytes.subspan(1));
    } else {
      forged = forged || kind == 2;
      ENetBuffer buf{const_cast<uint8_t*>(bytes.data()), bytes.size()};
      enet_socket_send(kind == 1 ? stranger : bare.host->socket, &oursAddress, &buf, 1);
    }
    Pump(ours, bare, 3);
  }
  enet_socket_destroy(stranger);
  Pump(ours, bare, 20);

  // A welcome (on a client) and a sound message after the junk arrive while the link stands. A
  // datagram forged from the peer's own address may rightly take the sound one's sequence number.
  if (!oursHosts) bare.Send(0, std::vector<uint8_t>{1});
  const std::vector<uint8_t> sound = {'o', 'k'};
  bare.Send(1, sound);
  for (int i = 0; i < kSpins && bare.connected && !ours.gone && !(ours.connected && ours.last == sound); ++i) {
    Pump(ours, bare, 1);
  }
  if (!forged && bare.connected && !ours.gone && ours.connected && ours.last != sound) Fail("a sound message after the junk was lost");
  return 0;
}
