#pragma once
// The network identity on the root of every networked object: its network id, the registered
// template it came from, who owns it and what this device may do with it. The NetworkSystem fills
// it in when the object is spawned; game code only reads it (and may set serverOnly).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace eng::net {

class NetworkBehaviour;
class NetworkSystem;

class NetworkIdentity final : public eng::Behaviour {
 public:
  VK_COMPONENT(NetworkIdentity)

  uint32_t netId() const { return netId_; }
  const std::string& assetId() const { return assetId_; }  // the template's name; empty for scene objects
  uint32_t sceneId() const { return sceneId_; }            // place among the scene's networked objects
  bool isServer() const { return isServer_; }
  bool isClient() const { return isClient_; }
  bool isLocalPlayer() const { return isLocalPlayer_; }
  bool hasAuthority() const;
  // The owning connection on the host (-1: the host itself owns it).
  int connectionToClient() const { return ownerConnection_; }
  bool spawned() const { return netId_ != 0; }
  NetworkSystem* system() const { return system_; }

  // Scene-data field: the object exists on the host only and is never sent to clients.
  bool serverOnly = false;

  // The networked components of this object (its own and its children's), in wire order. A component
  // destroyed after spawning leaves a null in its place, so the others keep their wire positions.
  const std::vector<NetworkBehaviour*>& Behaviours();
  int IndexOf(const NetworkBehaviour& b);

  void Awake() override;
  void OnDestroy() override;

  static void Describe(auto& t) {
    t.Field("serverOnly", &NetworkIdentity::serverOnly);
    t.Field("assetId", &NetworkIdentity::assetId_);
  }

 private:
  friend class NetworkSystem;
  void CollectBehaviours();

  uint32_t netId_ = 0;
  std::string assetId_;
  uint32_t sceneId_ = 0;
  int ownerConnection_ = -1;
  bool isServer_ = false;
  bool isClient_ = false;
  bool isLocalPlayer_ = false;
  bool ownedHere_ = false;  // on a client: the host says this device owns it
  bool startedClient_ = false;
  bool startedServer_ = false;
  bool behavioursCollected_ = false;
  std::vector<NetworkBehaviour*> behaviours_;
  std::vector<Ref<NetworkBehaviour>> behaviourRefs_;  // tell when an entry of behaviours_ is gone
  std::vector<int> observers_;  // host: remote connections that have this object
  NetworkSystem* system_ = nullptr;
};

}  // namespace eng::net
