#pragma once
// The host-migration helper: which known peer would take over as host if this one went away.
// It only chooses; nothing moves the game to the chosen peer.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Types.h"

namespace eng::net {

class NetworkSystem;

struct PeerInfo {
  int connectionId = -1;
  float roundTripMs = 0.0f;
  bool isHost = false;
  bool isYou = false;
  bool connected = true;
};

// The candidate is the connected peer, other than the host, that joined first (lowest connection
// id): every peer that knows the same list picks the same one without talking to the others.
bool ChooseNewHost(const std::vector<PeerInfo>& peers, PeerInfo& out);

class HostMigration final : public eng::Behaviour {
 public:
  VK_COMPONENT(HostMigration)

  bool debug = false;

  // The peers this device knows: on the host its own client and every connection.
  std::vector<PeerInfo> KnownPeers() const;
  // Overrides the known list (a client that heard it from the host, tests).
  void SetKnownPeers(std::vector<PeerInfo> peers);
  // Picks the new host; false when no other peer could take over.
  bool FindNewHost(PeerInfo& newHostInfo, bool& youAreNewHost) const;

  static void Describe(auto& t) { t.Field("debug", &HostMigration::debug); }

 private:
  std::vector<PeerInfo> given_;
  bool useGiven_ = false;
};

}  // namespace eng::net
