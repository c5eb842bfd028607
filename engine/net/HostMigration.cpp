/*
 * Picks a successor from a peer list that was either handed in or built from the server's live
 * connections; FindNewHost fetches the list, lets ChooseNewHost decide and reports the result.
 */
#include "engine/net/HostMigration.h"

#include "engine/net/NetworkSystem.h"
#include "engine/runtime/Runtime.h"

namespace eng::net {

bool ChooseNewHost(const std::vector<PeerInfo>& peers, PeerInfo& out) {
  const PeerInfo* best = nullptr;
  for (const PeerInfo& p : peers) {
    // Id 0 is the host's own client, so candidates start at 1. From ids 0, 3 and 2 the choice is
    // 2.
    if (p.isHost || !p.connected || p.connectionId <= 0) continue;
    if (!best || p.connectionId < best->connectionId) best = &p;
  }
  if (!best) return false;
  out = *best;
  return true;
}

std::vector<PeerInfo> HostMigration::KnownPeers() const {
  if (useGiven_) return given_;
  std::vector<PeerInfo> out;
  NetworkSystem* sys = runtime().GetModule<NetworkSystem>();
  if (!sys || !sys->isServer()) return out;
  for (int conn : sys->Connections()) {
    PeerInfo p;
    p.connectionId = conn;
    p.isHost = conn == 0;
    p.isYou = conn == 0;
    p.roundTripMs = sys->RoundTripMs(conn);
    out.push_back(p);
  }
  return out;
}

void HostMigration::SetKnownPeers(std::vector<PeerInfo> peers) {
  given_ = std::move(peers);
  // Stays set, so even an empty given list replaces the live one from here on.
  useGiven_ = true;
}

bool HostMigration::FindNewHost(PeerInfo& newHostInfo, bool& youAreNewHost) const {
  youAreNewHost = false;
  if (!ChooseNewHost(KnownPeers(), newHostInfo)) {
    if (debug) runtime().log().Info("host migration: no peer can take over");
    return false;
  }
  youAreNewHost = newHostInfo.isYou;
  if (debug) runtime().log().Info("host migration: connection " + std::to_string(newHostInfo.connectionId) + " would host");
  return true;
}

}  // namespace eng::net
