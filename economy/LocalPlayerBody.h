#pragma once
// Whether a body is this device's own player: the wallet and the life timer belong to the device,
// so only its own body earns. A body in a game played without the network layer is always its own.
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkSystem.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"

namespace game {

inline bool IsThisDevicesPlayer(eng::GameObject& body) {
  if (auto* id = body.GetComponent<eng::net::NetworkIdentity>(); id && id->spawned()) return id->isLocalPlayer();
  auto* net = body.runtime().GetModule<eng::net::NetworkSystem>();
  return !net || !net->active();
}

}  // namespace game
