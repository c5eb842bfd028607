#pragma once
// The one shared networked object of a game. The host makes it from the network manager's template
// when the first connection is ready; every device reaches it through the registry
// (`NetworkObject(rt)`). It carries the parts every player shares: the chat and the time of day
// (with the player list and the scores as they are added).
#include "engine/net/NetworkBehaviour.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class ChatLog;
class EnvironmentManager;

class NetworkSyncObject : public eng::net::NetworkBehaviour {
 public:
  VK_COMPONENT(NetworkSyncObject)
  eng::Ref<ChatLog> chatLog;
  eng::Ref<EnvironmentManager> environment;

  // Fills what is empty from its own object and takes its place in the registry.
  void Awake() override;

  static void Describe(auto&) {}
};

}  // namespace game
