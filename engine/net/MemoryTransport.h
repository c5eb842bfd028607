#pragma once
// An in-process network for tests and single-machine runs. Deterministic: time moves only when
// MemoryNetwork::Advance is called, latency counts Advance calls, and loss of unreliable messages
// comes from a seeded generator. Hosts bind "address:port" names; clients connect to those names.
// Single-threaded; the network must outlive every transport attached to it.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/Transport.h"

namespace eng::net {

class MemoryTransport;

struct MemoryNetworkSettings {
  int latencySteps = 0;         // Advance calls a message waits before it can be received
  double unreliableLoss = 0.0;  // chance in [0, 1] that an unreliable message is lost
  uint32_t seed = 1;
};

class MemoryNetwork {
 public:
  explicit MemoryNetwork(MemoryNetworkSettings settings = {});
  ~MemoryNetwork();
  MemoryNetwork(const MemoryNetwork&) = delete;
  MemoryNetwork& operator=(const MemoryNetwork&) = delete;

  // One step of simulated time.
  void Advance(double seconds);
  double Now() const { return now_; }

  void SetLatencySteps(int steps);
  void SetUnreliableLoss(double chance);
  // While cut, everything between the two transports vanishes, as with a pulled cable.
  void CutLink(const MemoryTransport& a, const MemoryTransport& b, bool cut = true);

  // Unreliable messages the simulated network threw away.
  uint64_t LostPackets() const { return lost_; }
  size_t InFlight() const;

 private:
  friend class MemoryTransport;

  enum class Kind : uint8_t { ConnectRequest, Accept, Refuse, Data, Disconnect, Ping, Pong };
  struct Packet {
    int from = 0;
    uint32_t connection = 0;
    Kind kind = Kind::Data;
    uint8_t channel = 0;
    bool reliable = true;
    int stepsLeft = 0;
    double dueTime = 0.0;   // when it became receivable
    double pingTime = 0.0;  // Ping/Pong: when the ping left
    std::vector<uint8_t> data;
  };
  struct Endpoint {
    MemoryTransport* owner = nullptr;
    std::deque<Packet> inbox;
  };

  int Attach(MemoryTransport* owner);
  void Detach(int endpoint);
  bool Bind(const std::string& name, int endpoint);
  int Resolve(const std::string& name) const;
  uint16_t EphemeralPort(const std::string& address);
  // Returns the wire size charged to the sender.
  size_t Deliver(int to, Packet packet);
  std::deque<Packet>* Inbox(int endpoint);

  MemoryNetworkSettings settings_;
  double now_ = 0.0;
  int nextEndpoint_ = 1;
  uint32_t nextConnection_ = 1;
  uint16_t nextEphemeral_ = 49152;
  std::map<int, Endpoint> endpoints_;
  std::map<std::string, int> bound_;
  std::set<std::pair<int, int>> cut_;
  std::mt19937 rng_;
  uint64_t lost_ = 0;
};

class MemoryTransport final : public Transport {
 public:
  MemoryTransport(MemoryNetwork& network, TransportSettings settings = {});
  ~MemoryTransport() override;

  bool Listen(const std::string& address, uint16_t port, int maxConnections) override;
  PeerId Connect(const std::string& address, uint16_t port) override;
  std::span<const Event> Poll() override;
  bool Send(PeerId peer, uint8_t channel, std::span<const uint8_t> bytes, Delivery delivery) override;
  void Flush() override {}
  void Disconnect(PeerId peer) override;
  void Stop() override;

  bool IsConnected(PeerId peer) const override;
  std::vector<PeerId> ConnectedPeers() const override;
  uint32_t RoundTripMs(PeerId peer) const override;
  uint16_t BoundPort() const override { return port_; }

  // The header each simulated packet is charged on top of its payload.
  static constexpr size_t kHeaderBytes = 12;

 private:
  friend class MemoryNetwork;

  enum class State : uint8_t { Free, Connecting, Connected };
  struct Peer {
    State state = State::Free;
    int endpoint = 0;
    uint32_t connection = 0;
    double lastHeard = 0.0;
    double lastPing = 0.0;
    uint32_t rttMs = 0;
  };

  void Handle(MemoryNetwork::Packet& packet);
  void SendControl(Peer& peer, MemoryNetwork::Kind kind, double pingTime = 0.0);
  PeerId FindPeer(int endpoint, uint32_t connection) const;
  PeerId AllocatePeer();
  void Release(PeerId id);
  void Emit(EventType type, PeerId peer, DisconnectReason reason = DisconnectReason::Closed);
  int ConnectedCount() const;
  double PingInterval() const;
  void NetworkGone() { network_ = nullptr; endpoint_ = 0; }

  MemoryNetwork* network_;
  int endpoint_ = 0;
  uint16_t port_ = 0;
  int maxConnections_ = 0;
  std::vector<Peer> peers_;  // index = PeerId; slot 0 unused
  std::vector<Event> events_;
  std::vector<Event> pending_;  // local hang-ups, reported at the next Poll
  std::deque<std::vector<uint8_t>> held_;  // payloads the current events point into
};

}  // namespace eng::net
