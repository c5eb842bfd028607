#include "engine/net/LossyTransport.h"

#include <algorithm>

namespace eng::net {

LossyTransport::LossyTransport(std::unique_ptr<Transport> inner, LossSettings settings)
    : Transport(inner->Settings()), inner_(std::move(inner)), loss_(settings), state_(settings.seed) {}

double LossyTransport::Unit() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) / 9007199254740992.0;
}

void LossyTransport::Mirror() {
  stats_ = inner_->Stats();
  mode_ = inner_->Mode();
  lastError_ = inner_->LastError();
}

bool LossyTransport::Listen(const std::string& address, uint16_t port, int maxConnections) {
  const bool ok = inner_->Listen(address, port, maxConnections);
  Mirror();
  return ok;
}

PeerId LossyTransport::Connect(const std::string& address, uint16_t port) {
  const PeerId id = inner_->Connect(address, port);
  Mirror();
  return id;
}

bool LossyTransport::Send(PeerId peer, uint8_t channel, std::span<const uint8_t> bytes, Delivery delivery) {
  if (!inner_->IsConnected(peer)) return inner_->Send(peer, channel, bytes, delivery);  // its own refusal
  Held h{poll_ + static_cast<uint64_t>(std::max(0, loss_.delayPolls)), peer, channel, delivery,
         std::vector<uint8_t>(bytes.begin(), bytes.end())};
  if (delivery == Delivery::Unreliable) {
    if (Unit() < loss_.loss) {
      ++losses_.dropped;
      return true;  // gone on the wire: the sender cannot tell
    }
    if (loss_.jitterPolls > 0) h.duePoll += static_cast<uint64_t>(Unit() * (loss_.jitterPolls + 1));
    if (Unit() < loss_.reorder) {
      h.duePoll += 2;  // behind whatever is sent in the next two polls
      ++losses_.reordered;
    }
  } else {
    // In order behind the reliable messages already waiting.
    h.duePoll = std::max(h.duePoll, lastReliableDue_);
    lastReliableDue_ = h.duePoll;
  }
  if (h.duePoll == poll_) return inner_->Send(peer, channel, bytes, delivery);
  ++losses_.delayed;
  held_.push_back(std::move(h));
  return true;
}

void LossyTransport::SendDue() {
  // Stable: messages due in the same poll keep the order they were sent in.
  std::stable_sort(held_.begin(), held_.end(), [](const Held& a, const Held& b) { return a.duePoll < b.duePoll; });
  while (!held_.empty() && held_.front().duePoll <= poll_) {
    Held& h = held_.front();
    if (inner_->IsConnected(h.peer)) inner_->Send(h.peer, h.channel, h.bytes, h.delivery);
    held_.pop_front();
  }
}

std::span<const Event> LossyTransport::Poll() {
  ++poll_;
  SendDue();
  std::span<const Event> events = inner_->Poll();
  // What was held for a peer that has gone is dropped with it: its id may be handed to the next
  // peer that connects, which must not get the last one's mail.
  for (const Event& e : events) {
    if (e.type == EventType::Disconnected) Forget(e.peer);
  }
  Mirror();
  return events;
}

void LossyTransport::Forget(PeerId peer) {
  std::erase_if(held_, [peer](const Held& h) { return h.peer == peer; });
}

void LossyTransport::Flush() { inner_->Flush(); }

void LossyTransport::Disconnect(PeerId peer) {
  Forget(peer);
  inner_->Disconnect(peer);
}

void LossyTransport::Stop() {
  held_.clear();
  inner_->Stop();
  Mirror();
}

}  // namespace eng::net
