/*
 * Starts and stops this device's network session on top of the NetworkSystem module, which is
 * created on first use and afterwards looked up through the runtime. Both start methods refuse a
 * duplicate manager or a running session, hand over the manager and its templates, open the
 * connection and only then run the notices. The two stop methods pass to each other by role and
 * finish in the offline scene. The default client notices report ready and ask for a player; the
 * default host notices mark the connection ready and make that player.
 */
#include "engine/net/NetworkManager.h"

#include "engine/net/HostMigration.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkSystem.h"
#include "engine/runtime/Runtime.h"

namespace eng::net {

namespace {
// The device's one manager; a scene loaded later that brings another one keeps the first.
struct ManagerSlot {
  // A Ref and not a plain pointer, so a destroyed manager reads as null.
  Ref<NetworkManager> current;
};
}  // namespace

void RegisterLayerTypes() {
  eng::RegisterType<NetworkIdentity>();
  eng::RegisterType<NetworkManager>();
  eng::RegisterType<HostMigration>();
}

void NetworkManager::Awake() {
  auto& slot = runtime().State<ManagerSlot>();
  NetworkManager* existing = slot.current.Get();
  // The first manager wins only if its object survives scene loads; otherwise the newcomer takes
  // over the slot.
  if (existing && existing != this && existing->gameObject().survivesSceneLoad()) {
    // The object may outlive this call, so the flag makes StartHost and StartClient return false
    // until it is gone.
    duplicate_ = true;
    runtime().log().Info("network: a NetworkManager already runs on this device; removing \"" + gameObject().name + "\"");
    runtime().Destroy(&gameObject());
    return;
  }
  slot.current = Ref<NetworkManager>(this);
}

void NetworkManager::OnDestroy() {
  auto& slot = runtime().State<ManagerSlot>();
  // A duplicate being removed must not clear the slot of the manager that stays.
  if (slot.current.Get() == this) slot.current.Reset();
}

NetworkSystem* NetworkManager::system() const { return runtime().GetModule<NetworkSystem>(); }

NetworkSystem& NetworkManager::EnsureSystem() {
  if (NetworkSystem* sys = system()) return *sys;
  return runtime().AddModule<NetworkSystem>(runtime());
}

bool NetworkManager::isNetworkActive() const {
  NetworkSystem* sys = system();
  return sys && sys->active();
}

// Needed on both sides: the host refuses to spawn an unregistered template, and a client looks the
// template up by its name.
void NetworkManager::RegisterTemplates(NetworkSystem& sys) {
  if (playerPrefab) sys.RegisterSpawnable(playerPrefab);
  for (const eng::Template& t : spawnPrefabs) {
    if (t) sys.RegisterSpawnable(t);
  }
}

bool NetworkManager::StartHost() {
  if (duplicate_) return false;
  NetworkSystem& sys = EnsureSystem();
  if (sys.active()) {
    runtime().log().Warning("network: StartHost while the network is already running");
    return false;
  }
  sys.SetManager(this);
  RegisterTemplates(sys);
  if (!sys.StartHost(hostAddress.empty() ? kEveryInterface : hostAddress, networkPort, maxConnections)) return false;
  // Done before any scene change, which would otherwise take the manager with it. The root is
  // kept, so a manager on a child object survives too.
  if (dontDestroyOnLoad) gameObject().transform().root().gameObject().DontDestroyOnLoad();
  OnStartHost();
  OnStartClient();
  // When another scene must be loaded, scene objects and readiness are left to the scene change:
  // OnClientConnect is not called here, and the default OnClientSceneChanged reports ready
  // instead.
  if (!onlineScene.empty() && onlineScene != runtime().scenes().ActiveScene().name) {
    if (!sys.ServerChangeScene(onlineScene)) {
      // The start notices have already run, so a failed scene change goes through StopHost to run
      // the matching stop notices.
      StopHost();
      return false;
    }
    return true;
  }
  // The right scene is already active, so its objects are spawned before the host's own client
  // reports ready.
  sys.SpawnSceneObjects(onlineScene);
  OnClientConnect();
  return true;
}

bool NetworkManager::StartClient() {
  if (duplicate_) return false;
  NetworkSystem& sys = EnsureSystem();
  if (sys.active()) {
    runtime().log().Warning("network: StartClient while the network is already running");
    return false;
  }
  sys.SetManager(this);
  RegisterTemplates(sys);
  if (!sys.StartClient(networkAddress, networkPort)) return false;
  if (dontDestroyOnLoad) gameObject().transform().root().gameObject().DontDestroyOnLoad();
  OnStartClient();
  return true;
}

void NetworkManager::StopHost() {
  NetworkSystem* sys = system();
  if (!sys || !sys->active()) return;
  if (!sys->isServer()) return StopClient();
  sys->Stop();
  OnStopHost();
  OnStopClient();
  LoadOfflineScene();
}

// At most one hand-over happens between the stop methods, since each passes on only for the
// other's role. Without a session this still runs OnStopClient and loads the offline scene, while
// StopHost returns early.
void NetworkManager::StopClient() {
  NetworkSystem* sys = system();
  if (sys && sys->isServer()) return StopHost();
  if (sys) sys->Stop();
  OnStopClient();
  LoadOfflineScene();
}

bool NetworkManager::ServerChangeScene(const std::string& scene) {
  NetworkSystem* sys = system();
  return sys && sys->ServerChangeScene(scene);
}

void NetworkManager::LoadOfflineScene() {
  if (offlineScene.empty() || offlineScene == runtime().scenes().ActiveScene().name) return;
  runtime().scenes().LoadScene(offlineScene);
}

void NetworkManager::OnServerReady(int conn) {
  if (NetworkSystem* sys = system()) sys->SetClientReady(conn);
}

void NetworkManager::OnServerAddPlayer(int conn) {
  NetworkSystem* sys = system();
  if (!sys || !sys->isServer()) return;
  if (!playerPrefab) {
    runtime().log().Warning("network: no player template to make a player for connection " + std::to_string(conn));
    return;
  }
  // A repeated request is ignored, so a connection keeps its first player object.
  if (sys->PlayerForConnection(conn)) return;
  GameObject* player = runtime().Instantiate(playerPrefab, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
  // A player that could not be attached belongs to no connection, so it is removed again.
  if (player && !sys->AddPlayerForConnection(conn, *player)) runtime().Destroy(player);
}

void NetworkManager::ReadyAndAddPlayer() {
  NetworkSystem* sys = system();
  if (!sys) return;
  // Ready goes first, because the host sends newly spawned objects only to ready connections.
  sys->ClientReady();
  if (autoCreatePlayer) sys->ClientAddPlayer();
}

void NetworkManager::OnClientConnect() {
  NetworkSystem* sys = system();
  if (!sys) return;
  // A remote client whose game has an online scene waits for the host to name it.
  bool waitForScene = sys->isHost() ? sys->clientLoadingScene() : !onlineScene.empty();
  if (!waitForScene) ReadyAndAddPlayer();
}

void NetworkManager::OnClientDisconnect() { StopClient(); }

void NetworkManager::OnClientSceneChanged() { ReadyAndAddPlayer(); }

}  // namespace eng::net
