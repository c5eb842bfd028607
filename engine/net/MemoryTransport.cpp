/*
 * Carries transport traffic between endpoints inside one process, with a clock, delay and loss
 * that the caller controls. Listen and Connect attach an endpoint to the shared network; sending
 * puts a packet into the target's inbox, where it waits until that side calls Poll. Advance moves
 * the clock, so delayed packets, pings and timeouts need Advance first and then Poll on each
 * transport. A connection opens with a request and an accept, lives on ping and pong, and ends
 * with a disconnect packet or silence.
 */
#include "engine/net/MemoryTransport.h"

#include <algorithm>
#include <cmath>

#include "engine/net/NetworkManager.h"

namespace eng::net {

// ---- MemoryNetwork

MemoryNetwork::MemoryNetwork(MemoryNetworkSettings settings) : settings_(settings), rng_(settings.seed) {
  // Goes through the setters so that constructor values are clamped like later changes.
  SetLatencySteps(settings.latencySteps);
  SetUnreliableLoss(settings.unreliableLoss);
}

MemoryNetwork::~MemoryNetwork() {
  // A transport that outlives its network must not reach back into freed memory.
  for (auto& [id, endpoint] : endpoints_) {
    if (endpoint.owner) endpoint.owner->NetworkGone();
  }
}

void MemoryNetwork::Advance(double seconds) {
  // The negated comparison also turns NaN away. Zero passes and still counts as one latency step.
  if (!(seconds >= 0.0) || !std::isfinite(seconds)) return;
  now_ += seconds;
  for (auto& [id, endpoint] : endpoints_) {
    for (Packet& p : endpoint.inbox) {
      // Delay counts calls, not seconds. With 2 steps and calls of 0.01 s, a packet sent at 1.00
      // comes due on the second call, stamped 1.02.
      if (p.stepsLeft > 0 && --p.stepsLeft == 0) p.dueTime = now_;
    }
  }
}

void MemoryNetwork::SetLatencySteps(int steps) { settings_.latencySteps = std::clamp(steps, 0, 100000); }

void MemoryNetwork::SetUnreliableLoss(double chance) {
  settings_.unreliableLoss = std::isfinite(chance) ? std::clamp(chance, 0.0, 1.0) : 0.0;
}

void MemoryNetwork::CutLink(const MemoryTransport& a, const MemoryTransport& b, bool cut) {
  // An ordered pair, so one entry blocks both directions. It uses the current endpoint numbers, so
  // cut after both sides have attached; Detach forgets the cut.
  const auto key = std::minmax(a.endpoint_, b.endpoint_);
  if (cut) {
    cut_.insert(key);
  } else {
    cut_.erase(key);
  }
}

size_t MemoryNetwork::InFlight() const {
  size_t n = 0;
  for (const auto& [id, endpoint] : endpoints_) n += endpoint.inbox.size();
  return n;
}

int MemoryNetwork::Attach(MemoryTransport* owner) {
  const int id = nextEndpoint_++;
  endpoints_[id].owner = owner;
  return id;
}

void MemoryNetwork::Detach(int endpoint) {
  // Unread packets go with the inbox, but packets this endpoint already sent stay in the other
  // inboxes.
  endpoints_.erase(endpoint);
  std::erase_if(bound_, [endpoint](const auto& entry) { return entry.second == endpoint; });
  std::erase_if(cut_, [endpoint](const auto& link) { return link.first == endpoint || link.second == endpoint; });
}

bool MemoryNetwork::Bind(const std::string& name, int endpoint) { return bound_.emplace(name, endpoint).second; }

int MemoryNetwork::Resolve(const std::string& name) const {
  auto it = bound_.find(name);
  if (it != bound_.end()) return it->second;
  // A host bound to every interface answers on any address, as a UDP socket does.
  const size_t colon = name.rfind(':');
  if (colon == std::string::npos) return 0;
  it = bound_.find(std::string(NetworkManager::kEveryInterface) + name.substr(colon));
  return it == bound_.end() ? 0 : it->second;
}

uint16_t MemoryNetwork::EphemeralPort(const std::string& address) {
  // 16384 tries visit each port in 49152..65535 once, wrapping at the end; 0 means none is free on
  // this address.
  for (int tries = 0; tries < 16384; ++tries) {
    const uint16_t port = nextEphemeral_;
    nextEphemeral_ = nextEphemeral_ == 65535 ? 49152 : static_cast<uint16_t>(nextEphemeral_ + 1);
    if (!bound_.contains(address + ":" + std::to_string(port))) return port;
  }
  return 0;
}

size_t MemoryNetwork::Deliver(int to, Packet packet) {
  const size_t wire = MemoryTransport::kHeaderBytes + packet.data.size();
  const auto it = endpoints_.find(to);
  // Checked at sending time: a cut loses reliable packets too and nothing resends them, while
  // packets already in an inbox still arrive. The size is returned even so, because the sender did
  // spend those bytes.
  if (it == endpoints_.end() || cut_.contains(std::minmax(packet.from, to))) return wire;
  if (!packet.reliable) {
    // Drawn for every unreliable message so the sequence does not depend on the loss setting.
    const double roll = static_cast<double>(rng_()) / 4294967296.0;
    if (roll < settings_.unreliableLoss) {
      ++lost_;
      return wire;
    }
  }
  // The delay is fixed here, so a later SetLatencySteps does not touch packets under way.
  packet.stepsLeft = settings_.latencySteps;
  packet.dueTime = now_;
  it->second.inbox.push_back(std::move(packet));
  return wire;
}

std::deque<MemoryNetwork::Packet>* MemoryNetwork::Inbox(int endpoint) {
  const auto it = endpoints_.find(endpoint);
  return it == endpoints_.end() ? nullptr : &it->second.inbox;
}

// ---- MemoryTransport

MemoryTransport::MemoryTransport(MemoryNetwork& network, TransportSettings settings)
    : Transport(std::move(settings)), network_(&network) {}

// Detaches as well, so the network keeps no owner pointer to a destroyed transport.
MemoryTransport::~MemoryTransport() { Stop(); }

bool MemoryTransport::Listen(const std::string& address, uint16_t port, int maxConnections) {
  lastError_.clear();
  if (!network_) return Fail("listen: the network is gone");
  if (mode_ != TransportMode::Idle) return Fail("listen: transport is already in use");
  if (address.empty()) return Fail("listen: empty address");
  if (maxConnections < 0 || maxConnections > 4000) return Fail("listen: connection limit must be 0..4000");
  endpoint_ = network_->Attach(this);
  if (port == 0) port = network_->EphemeralPort(address);
  const std::string name = address + ":" + std::to_string(port);
  if (port == 0 || !network_->Bind(name, endpoint_)) {
    // Attach has already stored a pointer to this transport, so a failed bind must undo it. mode_
    // is still Idle, and Listen can be tried again.
    network_->Detach(endpoint_);
    endpoint_ = 0;
    return Fail("listen: " + name + " is already in use");
  }
  port_ = port;
  maxConnections_ = maxConnections;
  mode_ = TransportMode::Host;
  return true;
}

// A refused, timed out or closed connection frees its peer but leaves mode_ at Client, so Stop
// must run before the next Connect.
PeerId MemoryTransport::Connect(const std::string& address, uint16_t port) {
  lastError_.clear();
  if (!network_) {
    Fail("connect: the network is gone");
    return kNoPeer;
  }
  if (mode_ != TransportMode::Idle) {
    Fail("connect: transport is already in use");
    return kNoPeer;
  }
  if (address.empty() || port == 0) {
    Fail("connect: address and port are required");
    return kNoPeer;
  }
  endpoint_ = network_->Attach(this);
  mode_ = TransportMode::Client;
  const PeerId id = AllocatePeer();
  // Taken after AllocatePeer, which may grow peers_ and move its elements.
  Peer& peer = peers_[id];
  peer.state = State::Connecting;
  // Nobody bound there: like UDP, the request goes nowhere and the attempt times out.
  peer.endpoint = network_->Resolve(address + ":" + std::to_string(port));
  // Replies carry this number back, and FindPeer needs both it and the endpoint to match.
  peer.connection = network_->nextConnection_++;
  peer.lastHeard = peer.lastPing = network_->Now();
  SendControl(peer, MemoryNetwork::Kind::ConnectRequest);
  return id;
}

std::span<const Event> MemoryTransport::Poll() {
  // Ends the life of the previous Poll's events and payloads, so callers must be done with them by
  // now.
  events_.clear();
  held_.clear();
  // Local disconnects go first: their ids are already free, and a request handled below may take
  // the same id, so its Connected must follow the old Disconnected.
  events_.swap(pending_);
  if (!network_ || endpoint_ == 0) return events_;

  while (auto* inbox = network_->Inbox(endpoint_)) {
    // Stopping at the first packet still under way keeps the sending order: one sent with 0 steps
    // waits behind an earlier one with 3.
    if (inbox->empty() || inbox->front().stepsLeft > 0) break;
    MemoryNetwork::Packet packet = std::move(inbox->front());
    inbox->pop_front();
    Handle(packet);
  }

  const double now = network_->Now();
  for (PeerId id = 1; id < peers_.size(); ++id) {
    Peer& peer = peers_[id];
    if (peer.state == State::Free) continue;
    if (peer.state == State::Connected && now - peer.lastPing >= PingInterval()) {
      peer.lastPing = now;
      SendControl(peer, MemoryNetwork::Kind::Ping, now);
    }
    // Also ends unanswered connection attempts, whose silence is counted from Connect.
    if (now - peer.lastHeard >= settings_.timeoutSeconds) {
      Emit(EventType::Disconnected, id, DisconnectReason::Timeout);
      Release(id);
    }
  }
  return events_;
}

// In the switch, break leads to the lastHeard update at the end and return skips it. Ignored
// packets therefore do not keep a peer alive, but data on a bad channel does.
void MemoryTransport::Handle(MemoryNetwork::Packet& packet) {
  using Kind = MemoryNetwork::Kind;
  stats_.bytesReceived += kHeaderBytes + packet.data.size();
  PeerId id = FindPeer(packet.from, packet.connection);

  switch (packet.kind) {
    case Kind::ConnectRequest: {
      if (mode_ != TransportMode::Host || id != kNoPeer) return;
      if (ConnectedCount() >= maxConnections_) {
        // A temporary peer holds just the return address, so a refusal takes no slot.
        Peer refused;
        refused.endpoint = packet.from;
        refused.connection = packet.connection;
        SendControl(refused, Kind::Refuse);
        return;
      }
      id = AllocatePeer();
      Peer& peer = peers_[id];
      peer.state = State::Connected;
      peer.endpoint = packet.from;
      peer.connection = packet.connection;
      peer.lastPing = network_->Now();
      SendControl(peer, Kind::Accept);
      Emit(EventType::Connected, id);
      // Has to reach the update below: lastHeard is not set yet for this new peer, and Poll would
      // measure its silence from the default value.
      break;
    }
    case Kind::Accept:
      if (id == kNoPeer || peers_[id].state != State::Connecting) return;
      peers_[id].state = State::Connected;
      peers_[id].lastPing = network_->Now();
      Emit(EventType::Connected, id);
      break;
    case Kind::Refuse:
      if (id == kNoPeer || peers_[id].state != State::Connecting) return;
      Emit(EventType::Disconnected, id, DisconnectReason::RefusedFull);
      Release(id);
      return;
    case Kind::Disconnect:
      if (id == kNoPeer) return;
      Emit(EventType::Disconnected, id, DisconnectReason::Closed);
      Release(id);
      return;
    case Kind::Ping:
      if (id == kNoPeer || peers_[id].state != State::Connected) return;
      SendControl(peers_[id], Kind::Pong, packet.pingTime);
      break;
    case Kind::Pong:
      if (id == kNoPeer) return;
      // The ping's own send time comes back in the pong, and dueTime leaves out any wait for this
      // side's Poll. Sent at 2.00 and answered by a pong due at 2.05, it gives 50 ms.
      peers_[id].rttMs = static_cast<uint32_t>(std::lround((packet.dueTime - packet.pingTime) * 1000.0));
      break;
    case Kind::Data: {
      if (id == kNoPeer || peers_[id].state != State::Connected) {
        ++stats_.packetsDropped;  // late arrival for a connection that has ended
        return;
      }
      if (packet.channel >= settings_.channels) {
        ++stats_.packetsDropped;
        ++stats_.malformed;
        Warn("net: message from peer " + std::to_string(id) + " on channel " + std::to_string(packet.channel) +
             " dropped, only " + std::to_string(settings_.channels) + " channels");
        break;
      }
      ++stats_.packetsReceived;
      stats_.payloadBytesReceived += packet.data.size();
      held_.push_back(std::move(packet.data));
      Event ev;
      ev.type = EventType::Received;
      ev.peer = id;
      ev.channel = packet.channel;
      // The event only points into held_, which keeps the bytes until the next Poll or Stop.
      ev.data = held_.back();
      events_.push_back(ev);
      break;
    }
  }
  if (id != kNoPeer && peers_[id].state != State::Free) {
    peers_[id].lastHeard = std::max(peers_[id].lastHeard, packet.dueTime);
  }
}

// True means the message was handed over, not that it arrives: a lost or cut one returns true as
// well. The bytes are copied, so the caller may reuse its buffer.
bool MemoryTransport::Send(PeerId peer, uint8_t channel, std::span<const uint8_t> bytes, Delivery delivery) {
  if (!CheckSend(channel, bytes, peer)) return false;
  if (!IsConnected(peer) || !network_) return RefuseSend(peer, "not connected");
  MemoryNetwork::Packet packet;
  packet.from = endpoint_;
  packet.connection = peers_[peer].connection;
  packet.kind = MemoryNetwork::Kind::Data;
  packet.channel = channel;
  packet.reliable = delivery == Delivery::Reliable;
  packet.data.assign(bytes.begin(), bytes.end());
  stats_.bytesSent += network_->Deliver(peers_[peer].endpoint, std::move(packet));
  ++stats_.packetsSent;
  stats_.payloadBytesSent += bytes.size();
  return true;
}

// The slot is freed at once, so IsConnected turns false here, while this side's own event waits in
// pending_ for the next Poll.
void MemoryTransport::Disconnect(PeerId peer) {
  if (peer >= peers_.size() || peers_[peer].state == State::Free) return;
  SendControl(peers_[peer], MemoryNetwork::Kind::Disconnect);
  Event ev;
  ev.type = EventType::Disconnected;
  ev.peer = peer;
  ev.reason = DisconnectReason::Closed;
  pending_.push_back(ev);
  Release(peer);
}

// Peers are told first, while their slots and endpoint_ still exist to address the packets. This
// side gets no events for it, and unread ones are dropped.
void MemoryTransport::Stop() {
  for (PeerId id = 1; id < peers_.size(); ++id) {
    if (peers_[id].state != State::Free) SendControl(peers_[id], MemoryNetwork::Kind::Disconnect);
  }
  peers_.clear();
  if (network_ && endpoint_ != 0) network_->Detach(endpoint_);
  endpoint_ = 0;
  port_ = 0;
  maxConnections_ = 0;
  mode_ = TransportMode::Idle;
  events_.clear();
  pending_.clear();
  held_.clear();
}

bool MemoryTransport::IsConnected(PeerId peer) const {
  return peer < peers_.size() && peers_[peer].state == State::Connected;
}

std::vector<PeerId> MemoryTransport::ConnectedPeers() const {
  std::vector<PeerId> out;
  for (PeerId id = 1; id < peers_.size(); ++id) {
    if (peers_[id].state == State::Connected) out.push_back(id);
  }
  return out;
}

uint32_t MemoryTransport::RoundTripMs(PeerId peer) const { return IsConnected(peer) ? peers_[peer].rttMs : 0; }

void MemoryTransport::SendControl(Peer& peer, MemoryNetwork::Kind kind, double pingTime) {
  if (!network_ || peer.endpoint == 0) return;
  MemoryNetwork::Packet packet;
  packet.from = endpoint_;
  packet.connection = peer.connection;
  packet.kind = kind;
  // Keeps the loss setting away from handshakes and pings, which also draw no random number and so
  // do not shift the sequence for data.
  packet.reliable = true;
  packet.pingTime = pingTime;
  stats_.bytesSent += network_->Deliver(peer.endpoint, std::move(packet));
}

PeerId MemoryTransport::FindPeer(int endpoint, uint32_t connection) const {
  for (PeerId id = 1; id < peers_.size(); ++id) {
    const Peer& p = peers_[id];
    if (p.state != State::Free && p.endpoint == endpoint && p.connection == connection) return id;
  }
  return kNoPeer;
}

PeerId MemoryTransport::AllocatePeer() {
  // Slot 0 is a filler, so ids start at 1 and index peers_ directly. The lowest free id is used
  // again first.
  if (peers_.empty()) peers_.resize(1);
  for (PeerId id = 1; id < peers_.size(); ++id) {
    if (peers_[id].state == State::Free) {
      peers_[id] = Peer{};
      return id;
    }
  }
  peers_.emplace_back();
  return static_cast<PeerId>(peers_.size() - 1);
}

// A default Peer is a free slot; the vector does not shrink, so other ids stay valid.
void MemoryTransport::Release(PeerId id) { peers_[id] = Peer{}; }

void MemoryTransport::Emit(EventType type, PeerId peer, DisconnectReason reason) {
  Event ev;
  ev.type = type;
  ev.peer = peer;
  ev.reason = reason;
  events_.push_back(ev);
}

int MemoryTransport::ConnectedCount() const {
  int n = 0;
  for (const Peer& p : peers_) n += p.state == State::Connected ? 1 : 0;
  return n;
}

// Leaves room for about four pings within a timeout: 1 s gives 0.25 s, and anything from 2 s up
// gives 0.5 s.
double MemoryTransport::PingInterval() const { return std::min(0.5, settings_.timeoutSeconds / 4.0); }

}  // namespace eng::net
