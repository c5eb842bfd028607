#pragma once
// Base of the networked damage sources (explosions, projectiles): it remembers who made it, so the
// damage it deals is credited to that character and follows its team.
#include <cstdint>

#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncVar.h"
#include "engine/scene/Types.h"

namespace game {

class DamageBase : public eng::net::NetworkBehaviour {
 public:
  VK_COMPONENT(DamageBase)
  eng::net::SyncVar<int32_t> OwnerID{-1};  // NetID of the character that made it
  eng::net::SyncVar<uint8_t> OwnerTeam{0};

  static void Describe(auto& t) {
    eng::net::Sync(t, "OwnerID", &DamageBase::OwnerID, 1u);
    eng::net::Sync(t, "OwnerTeam", &DamageBase::OwnerTeam, 2u);
  }
};

}  // namespace game
