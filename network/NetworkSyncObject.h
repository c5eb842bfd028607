#pragma once
// The one shared networked object of a game. The host makes it from the network manager's template
// when the first connection is ready; every device reaches it through the registry
// (`NetworkObject(rt)`). The player list, the scores, the chat and the time of day it carries are
// added to it as they are built; for now it is the object and its place in the registry.
#include "engine/net/NetworkBehaviour.h"
#include "engine/scene/Types.h"

namespace game {

class NetworkSyncObject : public eng::net::NetworkBehaviour {
 public:
  VK_COMPONENT(NetworkSyncObject)
  static void Describe(auto&) {}
};

}  // namespace game
