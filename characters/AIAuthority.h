#pragma once
// Whether this device decides for an AI body: the host of a running game, or a device that runs no
// game over the network at all. A client only watches the host's bodies move.
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkSystem.h"
#include "engine/runtime/Runtime.h"

namespace game {

inline bool DecidesAI(const eng::Component& part) {
  if (auto* id = part.gameObject().GetComponent<eng::net::NetworkIdentity>(); id && id->spawned()) return id->isServer();
  auto* sys = part.runtime().GetModule<eng::net::NetworkSystem>();
  return !sys || !sys->active() || sys->isServer();
}

}  // namespace game
