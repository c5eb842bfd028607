#pragma once
// A transport that passes through another and spoils the way on purpose, for fault runs: unreliable
// messages are lost, held back so they arrive out of order, and delayed; reliable ones are delayed
// only (ENet resends what the wire loses, so a reliable message comes late, never not at all). The
// spoiling is drawn from a seed and counted in polls, so a run under the stepped clock repeats.
//
//   LossSettings s;  s.loss = 0.1;  s.reorder = 0.05;  s.delayPolls = 3;  s.jitterPolls = 2;
//   auto t = std::make_unique<LossyTransport>(std::make_unique<EnetTransport>(settings), s);
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "engine/net/Transport.h"

namespace eng::net {

struct LossSettings {
  double loss = 0.0;      // share of unreliable sends dropped
  double reorder = 0.0;   // share of unreliable sends held back behind later ones
  int delayPolls = 0;     // every send waits this many polls
  int jitterPolls = 0;    // plus 0..jitter more (unreliable only; reliable keeps its order)
  uint64_t seed = 1;
  bool Any() const { return loss > 0.0 || reorder > 0.0 || delayPolls > 0 || jitterPolls > 0; }
};

struct LossStats {
  uint64_t dropped = 0;
  uint64_t reordered = 0;
  uint64_t delayed = 0;
};

class LossyTransport final : public Transport {
 public:
  LossyTransport(std::unique_ptr<Transport> inner, LossSettings settings);

  bool Listen(const std::string& address, uint16_t port, int maxConnections) override;
  PeerId Connect(const std::string& address, uint16_t port) override;
  std::span<const Event> Poll() override;
  bool Send(PeerId peer, uint8_t channel, std::span<const uint8_t> bytes, Delivery delivery) override;
  void Flush() override;
  void Disconnect(PeerId peer) override;
  void Stop() override;
  bool IsConnected(PeerId peer) const override { return inner_->IsConnected(peer); }
  std::vector<PeerId> ConnectedPeers() const override { return inner_->ConnectedPeers(); }
  uint32_t RoundTripMs(PeerId peer) const override { return inner_->RoundTripMs(peer); }
  uint16_t BoundPort() const override { return inner_->BoundPort(); }

  const LossStats& Losses() const { return losses_; }

 private:
  struct Held {
    uint64_t duePoll = 0;
    PeerId peer = kNoPeer;
    uint8_t channel = 0;
    Delivery delivery = Delivery::Reliable;
    std::vector<uint8_t> bytes;
  };
  double Unit();
  void SendDue();
  void Forget(PeerId peer);
  void Mirror();

  std::unique_ptr<Transport> inner_;
  LossSettings loss_;
  LossStats losses_;
  uint64_t state_;
  uint64_t poll_ = 0;
  uint64_t lastReliableDue_ = 0;
  std::deque<Held> held_;
};

}  // namespace eng::net
