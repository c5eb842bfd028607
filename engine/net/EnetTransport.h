/*
 * Lets callers use a real network through the general Transport calls: listen or connect, then
 * send, and poll for events, with the working state behind one owned pointer.
 */
#pragma once
// The real network: UDP through ENet. enet.h stays inside EnetTransport.cpp.

#include <memory>

#include "engine/net/Transport.h"

namespace eng::net {

class EnetTransport final : public Transport {
 public:
  explicit EnetTransport(TransportSettings settings = {});
  // Defined in the .cpp, where Impl is complete; unique_ptr cannot delete a type that is only
  // declared.
  ~EnetTransport() override;

  bool Listen(const std::string& address, uint16_t port, int maxConnections) override;
  PeerId Connect(const std::string& address, uint16_t port) override;
  std::span<const Event> Poll() override;
  bool Send(PeerId peer, uint8_t channel, std::span<const uint8_t> bytes, Delivery delivery) override;
  void Flush() override;
  void Disconnect(PeerId peer) override;
  void Stop() override;

  bool IsConnected(PeerId peer) const override;
  std::vector<PeerId> ConnectedPeers() const override;
  uint32_t RoundTripMs(PeerId peer) const override;
  uint16_t BoundPort() const override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng::net
