#include "engine/net/EnetTransport.h"

#include <enet/enet.h>
#include <enet/time.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <unordered_map>

namespace eng::net {
namespace {

// Sent as ENet's disconnect data; ENet itself reports 0 when a peer timed out.
constexpr enet_uint32 kCodeClosed = 1;
constexpr enet_uint32 kCodeRefusedFull = 2;

// ENet channel 0 carries the transport's own messages; user channel c travels on c + 1, so hosts
// and clients that disagree about the channel count still agree where the control channel is.
constexpr enet_uint8 kControlChannel = 0;
constexpr uint8_t kWelcome = 1;

constexpr int kMaxConnections = 4000;  // ENet allows 4095 peers; one slot is kept for refusals
constexpr int kMaxEventsPerPoll = 1 << 20;
// User messages that overtook the welcome (channels are sequenced apart, so a lost welcome lets the
// host's first messages arrive first). Bounded so a host that never welcomes cannot fill our memory.
constexpr size_t kMaxEarlyMessages = 1024;
// ENet's own silence timer on a linked peer, in time-outs (see ConfigurePeer).
constexpr enet_uint32 kBackstopTimeouts = 3;

std::mutex& InitMutex() {
  static std::mutex m;
  return m;
}
int gInitCount = 0;

bool AcquireEnet() {
  std::lock_guard lock(InitMutex());
  if (gInitCount == 0 && enet_initialize() != 0) return false;
  ++gInitCount;
  return true;
}

void ReleaseEnet() {
  std::lock_guard lock(InitMutex());
  if (gInitCount > 0 && --gInitCount == 0) enet_deinitialize();
}

using Clock = std::chrono::steady_clock;

// Stranger buckets kept at most; past that, new addresses face only the shared bucket.
constexpr size_t kMaxTrackedAddresses = 4096;
constexpr int kHostReceiveBuffer = 4 * 1024 * 1024;

uint64_t AddressKey(const ENetAddress& a) { return (static_cast<uint64_t>(a.host) << 16) | a.port; }

// True when a datagram is waiting on the socket.
bool Readable(ENetSocket socket) {
  enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE;
  return enet_socket_wait(socket, &condition, 0) == 0 && (condition & ENET_SOCKET_WAIT_RECEIVE) != 0;
}

int AcceptLoopbackAnswers(ENetHost* host, ENetEvent*);  // below, with the client side

}  // namespace

struct EnetTransport::Impl {
  enum class State : uint8_t { Free, Connecting, AwaitingWelcome, Connected };
  struct Early {
    enet_uint8 channel;
    ENetPacket* packet;
  };
  struct Slot {
    State state = State::Free;
    ENetPeer* peer = nullptr;
    Clock::time_point since;
    std::vector<Early> early;  // client side, held until the welcome
    // ENet's clock: when ENet's handshake finished, and WatchLinks' last ping.
    enet_uint32 linkedAt = 0;
    enet_uint32 lastPing = 0;
    bool pinged = false;
  };

  explicit Impl(EnetTransport& owner) : self(owner), initialised(AcquireEnet()) {}
  ~Impl() {
    if (initialised) ReleaseEnet();
  }

  EnetTransport& self;
  bool initialised;
  ENetHost* host = nullptr;
  uint16_t boundPort = 0;
  int maxConnections = 0;
  std::vector<Slot> slots;  // index = PeerId; slot 0 unused
  std::vector<Event> events;
  std::vector<Event> pending;
  std::vector<ENetPacket*> held;  // packets the current events point into

  // Addresses (host and port) of our connections; a count, in case two share one.
  std::unordered_map<uint64_t, int> known;
  // Token buckets for datagrams from anyone else, refilled at each Poll.
  std::unordered_map<enet_uint32, double> strangerByAddress;
  double strangerShared = 0.0;
  Clock::time_point lastRefill;

  // The transport being serviced on this thread: ENet's intercept hook gets only the host.
  static thread_local Impl* servicing;

  static int Intercept(ENetHost* host, ENetEvent*) {
    Impl* m = servicing;
    if (!m || m->host != host) return 0;
    if (m->AdmitDatagram(host->receivedAddress)) return m->LoseForFault() ? 1 : 0;
    ++m->self.stats_.strangerDatagramsDropped;
    return 1;
  }
  static int ClientIntercept(ENetHost* host, ENetEvent* event) {
    AcceptLoopbackAnswers(host, event);
    Impl* m = servicing;
    return m && m->host == host && m->LoseForFault() ? 1 : 0;
  }

  // The fault runs' lossy network (arrivalLoss); never in play.
  bool LoseForFault() {
    const double loss = self.settings_.arrivalLoss;
    if (!(loss > 0.0)) return false;
    uint64_t z = (lossState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    if (static_cast<double>(z >> 11) / 9007199254740992.0 >= loss) return false;
    ++self.stats_.faultDatagramsDropped;
    return true;
  }
  uint64_t lossState = 0;

  void Know(const ENetAddress& a) { ++known[AddressKey(a)]; }
  void Forget(const ENetAddress& a) {
    auto it = known.find(AddressKey(a));
    if (it != known.end() && --it->second <= 0) known.erase(it);
  }

  bool AdmitDatagram(const ENetAddress& from) {
    if (known.count(AddressKey(from)) != 0) return true;
    auto it = strangerByAddress.find(from.host);
    if (it == strangerByAddress.end() && strangerByAddress.size() < kMaxTrackedAddresses) {
      it = strangerByAddress.emplace(from.host, self.settings_.strangerDatagramsPerAddress).first;
    }
    if (it != strangerByAddress.end() && it->second < 1.0) return false;
    if (strangerShared < 1.0) return false;
    strangerShared -= 1.0;
    if (it != strangerByAddress.end()) it->second -= 1.0;
    return true;
  }

  // A second's worth of datagrams is the most a bucket holds; a full one is forgotten.
  void RefillStrangers() {
    const Clock::time_point now = Clock::now();
    const double elapsed = std::min(std::chrono::duration<double>(now - lastRefill).count(), 1.0);
    lastRefill = now;
    const double total = self.settings_.strangerDatagramsTotal;
    const double perAddress = self.settings_.strangerDatagramsPerAddress;
    strangerShared = std::min(total, strangerShared + elapsed * total);
    for (auto it = strangerByAddress.begin(); it != strangerByAddress.end();) {
      it->second += elapsed * perAddress;
      it = it->second >= perAddress ? strangerByAddress.erase(it) : std::next(it);
    }
  }

  void StartHost(ENetHost* h) {
    host = h;
    host->intercept = &Impl::Intercept;
    lossState = self.settings_.arrivalLossSeed;
    strangerShared = self.settings_.strangerDatagramsTotal;
    lastRefill = Clock::now();
  }

  enet_uint32 TimeoutMs() const { return static_cast<enet_uint32>(self.settings_.timeoutSeconds * 1000.0); }

  // While connecting, ENet's own timer ends an attempt nobody answers after the time-out. Once
  // linked, silence is WatchLinks' to judge (nothing acknowledged for the time-out); ENet's timer,
  // which restarts at the latest resend of the oldest unanswered datagram, stays only as a far
  // backstop for a peer that answers pings yet never takes one datagram.
  void ConfigurePeer(ENetPeer* peer, bool linked) const {
    const enet_uint32 timeout = std::max<enet_uint32>(TimeoutMs(), 1);
    const enet_uint32 limit = linked ? timeout * kBackstopTimeouts : timeout;
    enet_peer_timeout(peer, ENET_PEER_TIMEOUT_LIMIT, limit, limit);
    enet_peer_ping_interval(peer, std::clamp<enet_uint32>(timeout / 4, 10, ENET_PEER_PING_INTERVAL));
  }

  // ENet waits for a datagram's answer the round trip it measured when the datagram first went
  // out (plus four of its deviations), twice as long after every loss. Right after a stalled frame
  // that first wait is seconds though the link is quick again, so one or two losses hold the
  // channel for tens of seconds and pass any time-out. Waits are kept to a quarter of the time-out:
  // a lost datagram is tried again soon enough to get through before the peer would be dropped.
  // ENet reads the wait only to decide when to resend, and its next check from the oldest one.
  static void CapResendWaits(ENetPeer* p, enet_uint32 cap) {
    bool capped = false;
    for (ENetListIterator it = enet_list_begin(&p->sentReliableCommands); it != enet_list_end(&p->sentReliableCommands);
         it = enet_list_next(it)) {
      auto* command = reinterpret_cast<ENetOutgoingCommand*>(it);
      if (command->roundTripTimeout > cap) {
        command->roundTripTimeout = cap;
        capped = true;
      }
    }
    if (!capped) return;
    const auto* oldest = reinterpret_cast<const ENetOutgoingCommand*>(enet_list_front(&p->sentReliableCommands));
    const enet_uint32 due = oldest->sentTime + oldest->roundTripTimeout;
    if (ENET_TIME_LESS(due, p->nextTimeout)) p->nextTimeout = due;
  }

  // ENet pings only a peer with nothing reliable in flight, and looks at its silence timer only
  // when the oldest datagram in flight is due for a resend. While one datagram is resent (each
  // time twice as late, from a resend time that a stalled frame may have stretched to seconds),
  // nothing else is acknowledged and that one datagram's luck decides the link; and a peer that is
  // gone is noticed only at that datagram's next resend, up to twice the time-out late. So, once
  // ENet's read is done: a ping of ours every ping interval while data waits unanswered (a live
  // peer answers it), and a peer that answered nothing for the time-out is dropped now.
  void WatchLinks() {
    const enet_uint32 now = host->serviceTime;
    const enet_uint32 timeout = std::max<enet_uint32>(TimeoutMs(), 1);
    for (PeerId id = 1; id < slots.size(); ++id) {
      Slot& s = slots[id];
      ENetPeer* p = s.peer;
      if (s.state == State::Free || s.state == State::Connecting || !p || p->state != ENET_PEER_STATE_CONNECTED) continue;
      enet_uint32 heard = s.linkedAt;
      if (p->lastReceiveTime != 0 && ENET_TIME_LESS(heard, p->lastReceiveTime)) heard = p->lastReceiveTime;
      if (ENET_TIME_DIFFERENCE(now, heard) >= timeout) {
        Free(id);
        enet_peer_reset(p);  // as ENet's own time-out does: nothing is sent to a silent peer
        Emit(EventType::Disconnected, id, DisconnectReason::Timeout);
        continue;
      }
      if (enet_list_empty(&p->sentReliableCommands)) continue;  // ENet pings on its own
      CapResendWaits(p, std::max<enet_uint32>(timeout / 4, 1));
      if (ENET_TIME_DIFFERENCE(now, heard) < p->pingInterval) continue;
      if (s.pinged && ENET_TIME_DIFFERENCE(now, s.lastPing) < p->pingInterval) continue;
      enet_peer_ping(p);
      s.lastPing = now;
      s.pinged = true;
    }
  }

  PeerId Allocate(ENetPeer* peer, State state) {
    if (slots.empty()) slots.resize(1);
    PeerId id = kNoPeer;
    for (PeerId i = 1; i < slots.size(); ++i) {
      if (slots[i].state == State::Free) {
        id = i;
        break;
      }
    }
    if (id == kNoPeer) {
      slots.emplace_back();
      id = static_cast<PeerId>(slots.size() - 1);
    }
    slots[id] = Slot{state, peer, Clock::now(), {}, host->serviceTime, 0, false};
    Know(peer->address);
    peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
    return id;
  }

  void Free(PeerId id) {
    if (slots[id].peer) {
      slots[id].peer->data = nullptr;
      Forget(slots[id].peer->address);
    }
    for (const Early& e : slots[id].early) enet_packet_destroy(e.packet);
    slots[id] = Slot{};
  }

  PeerId IdOf(const ENetPeer* peer) const {
    const auto id = static_cast<PeerId>(reinterpret_cast<uintptr_t>(peer->data));
    if (id == kNoPeer || id >= slots.size() || slots[id].peer != peer) return kNoPeer;
    return id;
  }

  bool Valid(PeerId id) const { return id != kNoPeer && id < slots.size() && slots[id].state != State::Free; }

  int ConnectedCount() const {
    int n = 0;
    for (const Slot& s : slots) n += s.state == State::Connected ? 1 : 0;
    return n;
  }

  void Emit(EventType type, PeerId peer, DisconnectReason reason = DisconnectReason::Closed) {
    Event ev;
    ev.type = type;
    ev.peer = peer;
    ev.reason = reason;
    events.push_back(ev);
  }

  void ReleaseHeld() {
    for (ENetPacket* p : held) enet_packet_destroy(p);
    held.clear();
  }

  void CollectStats() {
    if (!host) return;
    // ENet's counters are 32-bit; move them into ours before they wrap.
    self.stats_.bytesSent += host->totalSentData;
    self.stats_.bytesReceived += host->totalReceivedData;
    host->totalSentData = 0;
    host->totalReceivedData = 0;
  }

  void OnConnect(ENetPeer* peer) {
    if (self.mode_ == TransportMode::Client) {
      const PeerId id = IdOf(peer);
      if (id != kNoPeer && slots[id].state == State::Connecting) {
        slots[id].state = State::AwaitingWelcome;
        slots[id].linkedAt = host->serviceTime;
        ConfigurePeer(peer, true);
      }
      return;
    }
    if (ConnectedCount() >= maxConnections) {
      // Said out loud so the client hears "full" instead of waiting for a time-out.
      peer->data = nullptr;
      enet_peer_disconnect(peer, kCodeRefusedFull);
      return;
    }
    const PeerId id = Allocate(peer, State::Connected);
    ConfigurePeer(peer, true);
    const uint8_t welcome = kWelcome;
    ENetPacket* packet = enet_packet_create(&welcome, 1, ENET_PACKET_FLAG_RELIABLE);
    if (enet_peer_send(peer, kControlChannel, packet) < 0) enet_packet_destroy(packet);
    Emit(EventType::Connected, id);
  }

  void OnReceive(ENetPeer* peer, enet_uint8 channel, ENetPacket* packet) {
    const PeerId id = IdOf(peer);
    if (id == kNoPeer) {
      if (channel != kControlChannel) ++self.stats_.packetsDropped;  // late, the peer is gone
      enet_packet_destroy(packet);
      return;
    }
    Slot& slot = slots[id];
    if (channel == kControlChannel) {
      const bool welcome = self.mode_ == TransportMode::Client && slot.state == State::AwaitingWelcome &&
                           packet->dataLength == 1 && packet->data[0] == kWelcome;
      if (welcome) {
        slot.state = State::Connected;
        Emit(EventType::Connected, id);
        std::vector<Early> early = std::move(slot.early);
        slot.early.clear();
        for (const Early& e : early) Deliver(id, e.channel, e.packet);
      } else {
        ++self.stats_.malformed;
        self.Warn("net: malformed control message (" + std::to_string(packet->dataLength) + " bytes) from peer " +
                  std::to_string(id) + " ignored");
      }
      enet_packet_destroy(packet);
      return;
    }
    if (slot.state == State::AwaitingWelcome) {
      if (slot.early.size() < kMaxEarlyMessages) {
        slot.early.push_back({channel, packet});
      } else {
        ++self.stats_.packetsDropped;
        enet_packet_destroy(packet);
      }
      return;
    }
    if (slot.state != State::Connected) {
      ++self.stats_.packetsDropped;
      enet_packet_destroy(packet);
      return;
    }
    Deliver(id, channel, packet);
  }

  // Hands a user message on as a Received event; takes the packet.
  void Deliver(PeerId id, enet_uint8 channel, ENetPacket* packet) {
    const int userChannel = channel - 1;
    if (userChannel >= self.settings_.channels) {
      ++self.stats_.packetsDropped;
      ++self.stats_.malformed;
      self.Warn("net: message from peer " + std::to_string(id) + " on channel " + std::to_string(userChannel) +
                " dropped, only " + std::to_string(self.settings_.channels) + " channels");
      enet_packet_destroy(packet);
      return;
    }
    ++self.stats_.packetsReceived;
    self.stats_.payloadBytesReceived += packet->dataLength;
    held.push_back(packet);
    Event ev;
    ev.type = EventType::Received;
    ev.peer = id;
    ev.channel = static_cast<uint8_t>(userChannel);
    ev.data = std::span<const uint8_t>(packet->data, packet->dataLength);
    events.push_back(ev);
  }

  void OnDisconnect(ENetPeer* peer, enet_uint32 code) {
    const PeerId id = IdOf(peer);
    if (id == kNoPeer) return;  // a refusal or a hang-up already reported
    DisconnectReason reason = DisconnectReason::Closed;
    if (code == 0) reason = DisconnectReason::Timeout;
    if (code == kCodeRefusedFull) reason = DisconnectReason::RefusedFull;
    Free(id);
    Emit(EventType::Disconnected, id, reason);
  }

  // ENet keeps a connection alive on its own pings, so a host that accepts but never welcomes us
  // would leave the client waiting forever.
  void CheckWelcomeTimeouts() {
    const auto limit = std::chrono::duration<double>(self.settings_.timeoutSeconds);
    for (PeerId id = 1; id < slots.size(); ++id) {
      Slot& s = slots[id];
      if (s.state == State::AwaitingWelcome && Clock::now() - s.since >= limit) {
        enet_peer_disconnect_now(s.peer, kCodeClosed);
        Free(id);
        Emit(EventType::Disconnected, id, DisconnectReason::Timeout);
      }
    }
  }

  void DestroyHost() {
    if (!host) return;
    enet_host_flush(host);
    for (size_t i = 0; i < host->peerCount; ++i) {
      ENetPeer* p = &host->peers[i];
      if (p->state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(p, kCodeClosed);
    }
    CollectStats();
    enet_host_destroy(host);
    host = nullptr;
  }
};

thread_local EnetTransport::Impl* EnetTransport::Impl::servicing = nullptr;

EnetTransport::EnetTransport(TransportSettings settings)
    : Transport(std::move(settings)), impl_(std::make_unique<Impl>(*this)) {}

EnetTransport::~EnetTransport() { Stop(); }

bool EnetTransport::Listen(const std::string& address, uint16_t port, int maxConnections) {
  lastError_.clear();
  if (!impl_->initialised) return Fail("listen: ENet failed to initialise");
  if (mode_ != TransportMode::Idle) return Fail("listen: transport is already in use");
  if (maxConnections < 0 || maxConnections > kMaxConnections) {
    return Fail("listen: connection limit must be 0.." + std::to_string(kMaxConnections));
  }
  ENetAddress addr{};
  if (enet_address_set_host(&addr, address.c_str()) != 0) return Fail("listen: bad address '" + address + "'");
  addr.port = port;
  // One spare peer so that a client over the limit can be told so.
  ENetHost* host = enet_host_create(&addr, static_cast<size_t>(maxConnections) + 1,
                                    static_cast<size_t>(settings_.channels) + 1, 0, 0);
  if (!host) return Fail("listen: could not bind " + address + ":" + std::to_string(port));
  host->maximumPacketSize = std::max<size_t>(settings_.maxMessageBytes, 16);
  // Room for a burst between two frames (ENet asks for 256 KB); the kernel caps it at rmem_max.
  enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, kHostReceiveBuffer);
  ENetAddress bound{};
  impl_->boundPort = enet_socket_get_address(host->socket, &bound) == 0 ? bound.port : port;
  impl_->StartHost(host);
  impl_->maxConnections = maxConnections;
  mode_ = TransportMode::Host;
  return true;
}

namespace {

bool IsLoopback(enet_uint32 hostOrder) { return (hostOrder >> 24) == 127; }

// A host listening on every interface answers a client that reached it on 127.0.0.2 from
// 127.0.0.1 (the loopback route's own address), and ENet drops answers from another address than
// the one it connected to. Within loopback it is the same machine: take the answer as the host's.
int AcceptLoopbackAnswers(ENetHost* host, ENetEvent*) {
  if (host->peerCount < 1) return 0;
  const ENetAddress& expected = host->peers[0].address;
  ENetAddress& from = host->receivedAddress;
  if (from.port == expected.port && from.host != expected.host && IsLoopback(ENET_NET_TO_HOST_32(from.host)) &&
      IsLoopback(ENET_NET_TO_HOST_32(expected.host))) {
    from.host = expected.host;
  }
  return 0;
}

}  // namespace

PeerId EnetTransport::Connect(const std::string& address, uint16_t port) {
  lastError_.clear();
  auto fail = [this](std::string why) {
    Fail(std::move(why));
    return kNoPeer;
  };
  if (!impl_->initialised) return fail("connect: ENet failed to initialise");
  if (mode_ != TransportMode::Idle) return fail("connect: transport is already in use");
  ENetAddress addr{};
  if (port == 0 || enet_address_set_host(&addr, address.c_str()) != 0) {
    return fail("connect: bad address '" + address + ":" + std::to_string(port) + "'");
  }
  addr.port = port;
  ENetHost* host = enet_host_create(nullptr, 1, static_cast<size_t>(settings_.channels) + 1, 0, 0);
  if (!host) return fail("connect: could not open a socket");
  host->maximumPacketSize = std::max<size_t>(settings_.maxMessageBytes, 16);
  host->intercept = &Impl::ClientIntercept;
  impl_->lossState = settings_.arrivalLossSeed;
  ENetPeer* peer = enet_host_connect(host, &addr, static_cast<size_t>(settings_.channels) + 1, 0);
  if (!peer) {
    enet_host_destroy(host);
    return fail("connect: ENet could not start a connection");
  }
  // No stranger gate on a client: it listens to no one but its host, and a host on every interface
  // may answer from another address than the one dialled, which ENet itself accepts.
  impl_->host = host;
  impl_->ConfigurePeer(peer, false);
  mode_ = TransportMode::Client;
  return impl_->Allocate(peer, Impl::State::Connecting);
}

std::span<const Event> EnetTransport::Poll() {
  Impl& m = *impl_;
  m.ReleaseHeld();
  m.events.clear();
  m.events.swap(m.pending);
  if (!m.host) return m.events;

  m.RefillStrangers();
  // ENet reads at most 256 datagrams per service call and reports nothing for junk, so one call
  // without an event does not mean the socket is empty: read on until it is, or the budget is spent.
  const Clock::time_point deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(settings_.receiveBudgetSeconds));
  Impl* const outer = Impl::servicing;
  Impl::servicing = &m;
  ENetEvent ev;
  for (int i = 0; i < kMaxEventsPerPoll; ++i) {
    const int got = enet_host_service(m.host, &ev, 0);
    if (got < 0) {
      Warn("net: ENet service failed");
      break;
    }
    if (got > 0) {
      switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT: m.OnConnect(ev.peer); break;
        case ENET_EVENT_TYPE_RECEIVE: m.OnReceive(ev.peer, ev.channelID, ev.packet); break;
        case ENET_EVENT_TYPE_DISCONNECT: m.OnDisconnect(ev.peer, ev.data); break;
        case ENET_EVENT_TYPE_NONE: break;
      }
    } else if (!Readable(m.host->socket)) {
      break;
    }
    if (Clock::now() >= deadline) {
      if (Readable(m.host->socket)) ++stats_.receiveBudgetSpent;
      break;
    }
  }
  Impl::servicing = outer;
  m.WatchLinks();
  m.CheckWelcomeTimeouts();
  enet_host_flush(m.host);
  m.CollectStats();
  return m.events;
}

bool EnetTransport::Send(PeerId peer, uint8_t channel, std::span<const uint8_t> bytes, Delivery delivery) {
  if (!CheckSend(channel, bytes, peer)) return false;
  if (!IsConnected(peer)) return RefuseSend(peer, "not connected");
  ENetPeer* p = impl_->slots[peer].peer;
  const size_t enetChannel = static_cast<size_t>(channel) + 1;
  if (enetChannel >= p->channelCount) return RefuseSend(peer, "the other side has fewer channels");
  const enet_uint32 flags = delivery == Delivery::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
  if (!packet) return RefuseSend(peer, "out of memory");
  if (enet_peer_send(p, static_cast<enet_uint8>(enetChannel), packet) < 0) {
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
    return RefuseSend(peer, "ENet would not queue it");
  }
  ++stats_.packetsSent;
  stats_.payloadBytesSent += bytes.size();
  return true;
}

void EnetTransport::Flush() {
  if (!impl_->host) return;
  enet_host_flush(impl_->host);
  impl_->CollectStats();
}

void EnetTransport::Disconnect(PeerId peer) {
  Impl& m = *impl_;
  if (!m.Valid(peer)) return;
  enet_peer_disconnect_later(m.slots[peer].peer, kCodeClosed);
  m.Free(peer);
  Event ev;
  ev.type = EventType::Disconnected;
  ev.peer = peer;
  ev.reason = DisconnectReason::Closed;
  m.pending.push_back(ev);
}

void EnetTransport::Stop() {
  Impl& m = *impl_;
  m.ReleaseHeld();
  for (PeerId id = 1; id < m.slots.size(); ++id) m.Free(id);
  m.DestroyHost();
  m.slots.clear();
  m.known.clear();
  m.strangerByAddress.clear();
  m.events.clear();
  m.pending.clear();
  m.boundPort = 0;
  m.maxConnections = 0;
  mode_ = TransportMode::Idle;
}

bool EnetTransport::IsConnected(PeerId peer) const {
  return impl_->Valid(peer) && impl_->slots[peer].state == Impl::State::Connected;
}

std::vector<PeerId> EnetTransport::ConnectedPeers() const {
  std::vector<PeerId> out;
  for (PeerId id = 1; id < impl_->slots.size(); ++id) {
    if (impl_->slots[id].state == Impl::State::Connected) out.push_back(id);
  }
  return out;
}

uint32_t EnetTransport::RoundTripMs(PeerId peer) const {
  return IsConnected(peer) ? impl_->slots[peer].peer->roundTripTime : 0;
}

uint16_t EnetTransport::BoundPort() const { return impl_->boundPort; }

}  // namespace eng::net
