/*
 * The part of a transport that does not depend on how bytes travel: it repairs settings once at
 * construction, then offers implementations shared send checks and failure reporting. CheckSend
 * rejects through RefuseSend, which counts the drop; Fail instead records the error text. Both log
 * through Warn and return false, so a caller can return their result directly.
 */
#include "engine/net/Transport.h"

#include <cstdio>
#include <string>

namespace eng::net {

// The settings are moved into the member first, so the body must read settings_, and Warn can
// already use the caller's log.
Transport::Transport(TransportSettings settings) : settings_(std::move(settings)) {
  if (settings_.channels < 1 || settings_.channels > kMaxChannels) {
    Warn("net: channel count " + std::to_string(settings_.channels) + " out of range, using 4");
    settings_.channels = 4;
  }
  // NaN fails every comparison, so test for the good range.
  if (!(settings_.timeoutSeconds > 0.0 && settings_.timeoutSeconds < 3600.0)) {
    Warn("net: time-out must be between 0 and 3600 seconds, using 10");
    settings_.timeoutSeconds = 10.0;
  }
  // Zero means "use the default" here and is replaced without a warning.
  if (settings_.maxMessageBytes == 0) settings_.maxMessageBytes = 256 * 1024;
  if (!(settings_.receiveBudgetSeconds > 0.0 && settings_.receiveBudgetSeconds <= 1.0)) {
    Warn("net: receive budget must be between 0 and 1 second, using 0.004");
    settings_.receiveBudgetSeconds = 0.004;
  }
  // One bad rate resets both, so a valid per-address value is lost if the total is out of range.
  if (!(settings_.strangerDatagramsPerAddress >= 1.0 && settings_.strangerDatagramsPerAddress <= 1e6) ||
      !(settings_.strangerDatagramsTotal >= 1.0 && settings_.strangerDatagramsTotal <= 1e6)) {
    Warn("net: stranger datagram rates must be between 1 and 1000000 a second, using 32 and 512");
    settings_.strangerDatagramsPerAddress = 32.0;
    settings_.strangerDatagramsTotal = 512.0;
  }
}

void Transport::Warn(std::string_view text) const {
  if (settings_.log) {
    settings_.log(text);
  } else {
    // A string_view need not end in a null byte, so the length is passed explicitly.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  }
}

bool Transport::Fail(std::string text) {
  lastError_ = std::move(text);
  Warn("net: " + lastError_);
  return false;
}

bool Transport::RefuseSend(PeerId peer, std::string_view why) {
  ++stats_.packetsDropped;
  std::string line = "net: send to peer ";
  line += std::to_string(peer);
  line += " refused: ";
  line += why;
  Warn(line);
  return false;
}

// Checks channel and size only; the peer is used just for the log line, so its connection state is
// not tested here. A message of exactly maxMessageBytes passes.
bool Transport::CheckSend(uint8_t channel, std::span<const uint8_t> bytes, PeerId peer) {
  if (channel >= settings_.channels) {
    return RefuseSend(peer, "channel " + std::to_string(channel) + " out of range");
  }
  if (bytes.size() > settings_.maxMessageBytes) {
    return RefuseSend(peer, "message of " + std::to_string(bytes.size()) + " bytes is over the limit of " +
                                std::to_string(settings_.maxMessageBytes));
  }
  return true;
}

const char* ToString(DisconnectReason reason) {
  switch (reason) {
    case DisconnectReason::Closed: return "closed";
    case DisconnectReason::Timeout: return "timeout";
    case DisconnectReason::RefusedFull: return "refused-full";
  }
  return "?";
}

const char* ToString(EventType type) {
  switch (type) {
    case EventType::Connected: return "connected";
    case EventType::Disconnected: return "disconnected";
    case EventType::Received: return "received";
  }
  return "?";
}

}  // namespace eng::net
