#pragma once
// The scene component that starts and stops a networked game: host (a server that is also the first
// client) or client, the online scene the game runs in, the offline scene it returns to, the player
// template made for each connection and the templates the host may create on clients.
//
// The game derives from it and overrides the notices below; a default that does real work (making
// the player object, marking a connection ready) is meant to be called from the override.
// The manager keeps itself across scene loads; a second manager in a later scene removes itself.

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"

namespace eng::net {

class NetworkSystem;

class NetworkManager : public eng::Behaviour {
 public:
  VK_COMPONENT(NetworkManager)

  // Every local address: a host other machines can reach.
  static constexpr const char* kEveryInterface = "0.0.0.0";

  // Scene-data fields. A client connects to networkAddress; a host listens on hostAddress.
  std::string networkAddress = "localhost";
  std::string hostAddress = kEveryInterface;
  int networkPort = 7777;
  int maxConnections = 4;
  std::string matchName = "default";
  std::string onlineScene;   // empty: the game stays in the current scene
  std::string offlineScene;  // loaded when the game stops; empty: stay
  eng::Template playerPrefab;
  std::vector<eng::Template> spawnPrefabs;
  bool autoCreatePlayer = true;
  bool dontDestroyOnLoad = true;

  bool StartHost();
  bool StartClient();
  void StopHost();  // also stops a pure client
  void StopClient();
  bool isNetworkActive() const;
  NetworkSystem* system() const;
  // Host: load another scene on the host and every client.
  bool ServerChangeScene(const std::string& scene);

  virtual void OnStartHost() {}
  virtual void OnStopHost() {}
  virtual void OnStartClient() {}
  virtual void OnStopClient() {}
  virtual void OnServerConnect(int conn) {}
  virtual void OnServerDisconnect(int conn) {}
  // Default: mark the connection ready and send it every existing object.
  virtual void OnServerReady(int conn);
  // Default: make playerPrefab at the origin and hand it to the connection.
  virtual void OnServerAddPlayer(int conn);
  // Default: report ready and ask for a player (unless the host is about to send a scene).
  virtual void OnClientConnect();
  virtual void OnClientDisconnect();
  // Default: report ready and ask for a player.
  virtual void OnClientSceneChanged();
  virtual void OnServerSceneChanged(const std::string& scene) {}

  void Awake() override;
  void OnDestroy() override;

  static void Describe(auto& t) {
    t.Field("networkAddress", &NetworkManager::networkAddress);
    t.Field("hostAddress", &NetworkManager::hostAddress);
    t.Field("networkPort", &NetworkManager::networkPort);
    t.Field("maxConnections", &NetworkManager::maxConnections);
    t.Field("matchName", &NetworkManager::matchName);
    t.Field("onlineScene", &NetworkManager::onlineScene);
    t.Field("offlineScene", &NetworkManager::offlineScene);
    t.Field("playerPrefab", &NetworkManager::playerPrefab);
    t.Field("spawnPrefabs", &NetworkManager::spawnPrefabs);
    t.Field("autoCreatePlayer", &NetworkManager::autoCreatePlayer);
    t.Field("dontDestroyOnLoad", &NetworkManager::dontDestroyOnLoad);
  }

 private:
  NetworkSystem& EnsureSystem();
  void RegisterTemplates(NetworkSystem& sys);
  void ReadyAndAddPlayer();
  void LoadOfflineScene();
  bool duplicate_ = false;
};

// Registers the layer's scene components (NetworkIdentity, NetworkManager, HostMigration) with the
// type registry; scenes that name them need this first.
void RegisterLayerTypes();

}  // namespace eng::net
