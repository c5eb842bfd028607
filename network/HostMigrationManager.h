#pragma once
// The host's probe of its connections: while the slowest peer's round trip is at least
// kPingLimitMs, the network manager's host-migration helper names the peer that would take over.
// It only chooses; nothing moves the game.
#include "engine/net/HostMigration.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class GameNetwork;

class HostMigrationManager : public eng::net::NetworkBehaviour {
 public:
  VK_COMPONENT(HostMigrationManager)
  static constexpr float kPingLimitMs = 70.0f;

  bool debug = false;
  bool youAreNewHost = false;
  eng::net::PeerInfo newHostInfo;
  eng::Ref<GameNetwork> client;  // the network manager

  // The round trip the probe goes by: the slowest of the host's connections (its own client is
  // local and always reads 0).
  float PingMs() const;
  void Update() override;

  static void Describe(auto& t) { t.Field("debug", &HostMigrationManager::debug); }
};

}  // namespace game
