#pragma once
// A fingerprint of what the network shares: for every spawned object, one hash per synchronised
// variable of its parts, as the host would write it. Two devices that agree on a variable give the
// same hash for it, so a long run can compare a host's view with each client's without sending it.
#include <cstdint>
#include <string>
#include <vector>

namespace eng::net {

class NetworkSystem;

struct VariableDigest {
  uint32_t netId = 0;
  std::string name;  // "<part index>.<variable>", e.g. "2.HP"
  uint32_t hash = 0;
};

// In net-id order, then part and declaration order.
std::vector<VariableDigest> DigestSharedState(NetworkSystem& system);

}  // namespace eng::net
