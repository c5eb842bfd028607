/*
 * Measures, on the host alone, the worst round trip, and has the migration helper on the network
 * manager's object pick a successor when that reaches the limit. The answer stays in newHostInfo
 * and youAreNewHost, since nothing here resets them when the ping drops.
 */
#include "network/HostMigrationManager.h"

#include <algorithm>
#include <cmath>

#include "core/Quarnel.h"
#include "engine/net/NetworkSystem.h"
#include "engine/runtime/Runtime.h"
#include "network/GameNetwork.h"

namespace game {

// Off the host this gives 0, which is below the limit and so reads as no problem. Round trips of
// 20, 85 and 40 give 85.
float HostMigrationManager::PingMs() const {
  auto* sys = runtime().GetModule<eng::net::NetworkSystem>();
  if (!sys || !sys->isServer()) return 0.0f;
  float worst = sys->RoundTripMs();
  for (int connection : sys->Connections()) worst = std::max(worst, sys->RoundTripMs(connection));
  return worst;
}

void HostMigrationManager::Update() {
  if (!isServer()) return;
  // The reference is stored before the null check, so client is also emptied when no manager is
  // found.
  GameNetwork* manager = FindAndKeep(runtime(), Quarnel(runtime()).gameNetwork);
  client = manager;
  if (!manager) return;
  const float ping = PingMs();
  // At exactly 70 ms the search goes ahead, and it runs again on each update while the ping stays
  // there.
  if (ping < kPingLimitMs) return;
  if (auto* migration = manager->gameObject().GetComponent<eng::net::HostMigration>()) {
    migration->FindNewHost(newHostInfo, youAreNewHost);
  }
  if (debug) runtime().log().Info("Ping: " + std::to_string(static_cast<int>(std::lround(ping))) + "ms");
}

}  // namespace game
