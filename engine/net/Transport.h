#pragma once
// The layer that moves bytes between machines. Networked objects sit on top of this; nothing here
// knows what the bytes mean. Everything is polled from the main thread, nothing calls back on its own.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng::net {

// Peers are small integers starting at 1. 0 is never handed out, so the layer above can use it for
// the host's own local client, which never goes through a transport.
using PeerId = uint16_t;
inline constexpr PeerId kNoPeer = 0;

enum class Delivery : uint8_t {
  Reliable,    // arrives once, in order per channel
  Unreliable,  // may be lost; a late one is dropped rather than delivered out of order
};

enum class DisconnectReason : uint8_t {
  Closed,       // either side hung up on purpose (including Stop)
  Timeout,      // not heard from for the configured time, or never answered a connect
  RefusedFull,  // the host already had its connection limit
};

enum class EventType : uint8_t { Connected, Disconnected, Received };

struct Event {
  EventType type = EventType::Received;
  PeerId peer = kNoPeer;
  uint8_t channel = 0;                               // Received only
  DisconnectReason reason = DisconnectReason::Closed;  // Disconnected only
  std::span<const uint8_t> data;                     // Received only; valid until the next Poll/Stop
};

enum class TransportMode : uint8_t { Idle, Host, Client };

struct TransportStats {
  uint64_t bytesSent = 0;            // everything put on the wire, protocol overhead included
  uint64_t bytesReceived = 0;
  uint64_t payloadBytesSent = 0;     // user data handed to Send and accepted
  uint64_t payloadBytesReceived = 0; // user data delivered as Received events
  uint64_t packetsSent = 0;          // user messages accepted by Send
  uint64_t packetsReceived = 0;      // user messages delivered
  uint64_t packetsDropped = 0;       // user messages refused by Send or discarded on arrival
  uint64_t malformed = 0;            // arrivals that broke the transport's own rules
  uint64_t strangerDatagramsDropped = 0;  // datagrams from addresses with no connection, over their rate
  uint64_t receiveBudgetSpent = 0;   // polls that stopped reading with datagrams still waiting
  uint64_t faultDatagramsDropped = 0;  // arrivals thrown away on purpose (arrivalLoss, fault runs)
};

struct TransportSettings {
  int channels = 4;                      // user channels, 1..kMaxChannels
  double timeoutSeconds = 10.0;          // silence after which a peer is dropped
  size_t maxMessageBytes = 256 * 1024;   // larger sends are refused
  // Warnings about refused sends and bad arrivals. Empty: standard error.
  std::function<void(std::string_view)> log;
  // Time one Poll may spend reading what is waiting; whatever is left waits for the next Poll. A
  // flood then costs the frame a bounded time instead of pushing honest datagrams out of the buffer.
  double receiveBudgetSeconds = 0.004;
  // Datagrams from addresses with no connection (connection requests, handshakes, junk) a host
  // looks at per second: per address (IPv4 host, any port) and for all such addresses together.
  // The rest is dropped before ENet parses it, so connected players keep their share of the time.
  double strangerDatagramsPerAddress = 32.0;
  double strangerDatagramsTotal = 512.0;
  // Fault runs only: this share of the datagrams arriving from connected peers is thrown away before
  // ENet reads them, as a lossy network would (ENet resends what reliable messages lose), drawn from
  // the seed. 0 in play.
  double arrivalLoss = 0.0;
  uint64_t arrivalLossSeed = 1;
};

class Transport {
 public:
  static constexpr int kMaxChannels = 64;

  explicit Transport(TransportSettings settings);
  virtual ~Transport() = default;
  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;

  // Host side. maxConnections remote peers at most, refused past that with RefusedFull; 0 listens
  // only to refuse, which is how a single-player host (its own client is its one connection) says
  // "full". Port 0 picks a free one (see BoundPort).
  virtual bool Listen(const std::string& address, uint16_t port, int maxConnections) = 0;
  // Client side. Returns the id the host will have once Connected arrives, kNoPeer on failure.
  virtual PeerId Connect(const std::string& address, uint16_t port) = 0;

  // Takes in whatever arrived, sends what is due and returns the events since the last call, in
  // order. The span stays valid until the next Poll or Stop.
  virtual std::span<const Event> Poll() = 0;

  // False (and counted as dropped, with a log line) for an unknown peer, a channel out of range,
  // an oversized message or a peer that is not connected yet.
  virtual bool Send(PeerId peer, uint8_t channel, std::span<const uint8_t> bytes, Delivery delivery) = 0;
  // Puts queued sends on the wire now instead of at the next Poll.
  virtual void Flush() = 0;
  // Hangs up after queued messages; the local side gets Disconnected(Closed) at the next Poll.
  virtual void Disconnect(PeerId peer) = 0;
  // Hangs up on everyone and releases the address. No events are reported for it.
  virtual void Stop() = 0;

  virtual bool IsConnected(PeerId peer) const = 0;
  virtual std::vector<PeerId> ConnectedPeers() const = 0;
  // 0 for a peer that is not connected.
  virtual uint32_t RoundTripMs(PeerId peer) const = 0;
  virtual uint16_t BoundPort() const = 0;

  TransportMode Mode() const { return mode_; }
  const TransportStats& Stats() const { return stats_; }
  const TransportSettings& Settings() const { return settings_; }
  // Why the last Listen/Connect failed.
  const std::string& LastError() const { return lastError_; }

 protected:
  // Records a refused send and says why.
  bool RefuseSend(PeerId peer, std::string_view why);
  void Warn(std::string_view text) const;
  bool Fail(std::string text);
  // Checks shared by both implementations before anything is queued.
  bool CheckSend(uint8_t channel, std::span<const uint8_t> bytes, PeerId peer);

  TransportSettings settings_;
  TransportStats stats_;
  TransportMode mode_ = TransportMode::Idle;
  std::string lastError_;
};

const char* ToString(DisconnectReason reason);
const char* ToString(EventType type);

}  // namespace eng::net
