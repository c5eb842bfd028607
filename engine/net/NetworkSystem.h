#pragma once
// The multiplayer module of one device: the server half (a host is a server that is also its own
// first client, connection 0) or the client half, on top of a Transport. It spawns networked
// objects on clients, sends their changed synchronised variables, routes commands and calls, and
// runs the scene-change handshake. Everything it receives is handled in BeginFrame; everything it
// sends leaves in LateFrame, in the order it was queued.
//
// Bad input never reaches game code: malformed packets, unknown message types, unknown network ids,
// calls that were never declared and commands on objects the sender does not own are dropped with a
// log line and counted in counters().

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/net/NetTypes.h"
#include "engine/net/Protocol.h"
#include "engine/net/Transport.h"
#include "engine/runtime/Module.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"

namespace eng {
class SceneLoad;
class Runtime;
class Log;
}  // namespace eng

namespace eng::net {

class NetworkIdentity;
class NetworkBehaviour;
class NetworkManager;
struct CallDecl;
enum class CallKind : uint8_t;

struct LayerCounters {
  uint64_t malformed = 0;           // packets or messages that did not read back whole
  uint64_t unknownMessages = 0;     // message types this build does not know, or sent the wrong way
  uint64_t unknownNetIds = 0;       // messages for objects not spawned here (yet)
  uint64_t unknownCalls = 0;        // behaviour or call numbers the object does not have
  uint64_t unknownAssets = 0;       // spawns of templates not registered here
  uint64_t refusedCommands = 0;     // commands on objects the sender does not own
  uint64_t refusedRequests = 0;     // commands the game's own checks refused (no honest client sends them)
  uint64_t racedRequests = 0;       // requests the host's state overtook on the way (refused and undone)
  uint64_t refusedConnections = 0;  // connections over the limit
  uint64_t messagesSent = 0;
  uint64_t messagesReceived = 0;
  uint64_t TotalDropped() const {
    return malformed + unknownMessages + unknownNetIds + unknownCalls + unknownAssets + refusedCommands +
           refusedRequests + racedRequests;
  }
};

class NetworkSystem final : public eng::Module, public NetContext {
 public:
  explicit NetworkSystem(Runtime& rt);
  ~NetworkSystem() override;

  // Starting and stopping. A host listens for maxConnections - 1 remote peers (it is the first).
  bool StartHost(const std::string& address, int port, int maxConnections);
  bool StartClient(const std::string& address, int port);
  void Stop();
  bool active() const { return mode_ != Mode::Off; }
  bool isServer() const { return mode_ == Mode::Host; }
  bool isClient() const { return mode_ != Mode::Off; }
  bool isHost() const { return mode_ == Mode::Host; }
  bool clientConnected() const { return isHost() || clientConnected_; }
  uint16_t BoundPort() const;
  int maxConnections() const { return maxConnections_; }
  DisconnectReason lastDisconnectReason() const { return lastDisconnect_; }

  // The scene component that hears about connections and scenes (may be none).
  void SetManager(NetworkManager* manager);
  NetworkManager* manager() const;

  // Scenes. The host loads `scene`, tells every client to load it and waits for each to be ready.
  bool ServerChangeScene(const std::string& scene);
  const std::string& networkSceneName() const { return networkScene_; }
  // "The client has not finished loading the game's scene."
  bool clientLoadingScene() const;
  // Client half: the scene is loaded; ask for the objects. Then ask for a player object.
  void ClientReady();
  void ClientAddPlayer();
  bool clientReady() const { return clientReady_; }
  // Host: mark a connection ready and send it every existing networked object.
  void SetClientReady(int connection);
  bool IsReady(int connection) const;
  // Host starting in its current scene: spawns the scene's networked objects; a non-empty name is
  // the scene clients are told to load when they join.
  void SpawnSceneObjects(const std::string& sceneName);

  // Networked objects (host only). Spawn takes an object made from a registered template (or a
  // networked object of the scene) and creates it on every ready client.
  void Spawn(GameObject& obj);
  void Spawn(GameObject& obj, int ownerConnection);
  void Destroy(GameObject& obj);
  bool AddPlayerForConnection(int connection, GameObject& player);
  bool ReplacePlayerForConnection(int connection, GameObject& player);
  GameObject* PlayerForConnection(int connection) const;
  GameObject* FindLocalObject(uint32_t netId) const;
  NetworkIdentity* FindIdentity(uint32_t netId) const;
  size_t SpawnedCount() const;
  std::vector<uint32_t> SpawnedIds() const;  // of the objects still there
  // Templates the host may create on clients; both sides register the same list.
  void RegisterSpawnable(const eng::Template& t);
  bool IsSpawnable(const std::string& assetId) const { return spawnables_.count(assetId) > 0; }

  // Connections and traffic.
  float RoundTripMs() const;             // client: to the host; host: 0 (its client is local)
  float RoundTripMs(int connection) const;
  TransportStats Stats() const;
  std::vector<int> Connections() const;  // host: 0 and every remote connection; client: empty
  void Disconnect(int connection);
  void SetTransportFactory(std::function<std::unique_ptr<Transport>()> factory);
  Transport* transport() const { return transport_.get(); }
  const LayerCounters& counters() const { return counters_; }
  Runtime& runtime() const { return rt_; }

  // Module.
  void BeginFrame() override;
  void LateFrame() override;
  void SceneLoaded() override;
  void Shutdown() override;

  // NetContext.
  uint32_t NetIdOf(const GameObject* obj) const override;
  GameObject* ObjectOf(uint32_t netId) const override;

  // Called by NetworkBehaviour and NetworkIdentity.
  void SendCall(NetworkIdentity& id, int behaviourIndex, CallKind kind, int target, const CallDecl& call,
                const Writer& args);
  void OnIdentityDestroyed(NetworkIdentity& id);
  // A behaviour of this object gained dirty bits; the host's next flush looks at it.
  void NoteDirty(uint32_t netId) { dirty_.push_back(netId); }
  void LogDropped(uint64_t LayerCounters::*counter, const std::string& what);

 private:
  enum class Mode { Off, Host, Client };
  struct Connection {
    int id = 0;
    bool ready = false;
    Ref<NetworkIdentity> player;
    Writer out;
  };
  struct HeldMessage {
    uint8_t type = 0;
    std::vector<uint8_t> body;
  };
  struct DeferredSpawn {
    Ref<NetworkIdentity> identity;
    std::vector<uint8_t> state;
    uint8_t flags = 0;
  };

  // Frame work.
  void HandleEvent(const Event& e);
  void HandlePacket(int from, std::span<const uint8_t> packet);
  void HandleMessage(int from, uint8_t type, std::span<const uint8_t> body);
  void FlushDirty();
  void FlushOutgoing();

  // Server half.
  void OnServerConnected(PeerId peer);
  void OnServerDisconnected(PeerId peer);
  void ServerHandleCommand(int from, Reader& r);
  void ServerSpawnSceneObjects();
  void SendSpawn(Connection& c, NetworkIdentity& id);
  void SendToObservers(NetworkIdentity& id, MsgType type, const Writer& body);
  void SendOwner(int connection, NetworkIdentity& id);
  bool SetPlayer(int connection, GameObject& player, bool replace);
  Connection* FindConnection(int id);
  const Connection* FindConnection(int id) const;

  // Client half.
  void ClientHandleMessage(MsgType msg, std::span<const uint8_t> body);
  void ClientHandleSceneChange(Reader& r);
  void ClientHandleSpawn(Reader& r, std::span<const uint8_t> body);
  void ClientHandleSpawnsDone();
  void DropSpawned(NetworkIdentity& id);
  void ClientHandleDestroy(Reader& r);
  void ClientHandleOwner(Reader& r);
  void ClientHandleSync(Reader& r, std::span<const uint8_t> body);
  void ClientHandleCall(CallKind kind, Reader& r);
  void ClientDisconnected(DisconnectReason reason);
  void PrepareSceneObjects();
  void StartOnClient(NetworkIdentity& id, bool localPlayer);
  void SetLocalPlayer(NetworkIdentity& id);

  // Both halves.
  // False when the message could not be queued (too long); the caller must not count it as sent.
  bool Queue(Connection& c, MsgType type, const Writer& body);
  void QueueToHost(MsgType type, const Writer& body);
  bool ReadAndApplyState(NetworkIdentity& id, Reader& r, bool runHooks);
  void WriteFullState(NetworkIdentity& id, Writer& w);
  void Register(NetworkIdentity& id);
  void Forget(uint32_t netId);
  void DestroyAllLocal();
  void ResetState();
  void LeaveOverBrokenScene();
  Log& log() const;

  Runtime& rt_;
  Mode mode_ = Mode::Off;
  std::function<std::unique_ptr<Transport>()> factory_;
  std::unique_ptr<Transport> transport_;
  PeerId serverPeer_ = kNoPeer;
  bool clientConnected_ = false;
  bool clientReady_ = false;
  bool awaitingSpawns_ = false;
  bool sceneLoadPending_ = false;
  // The load the scene handshake waits for; when it fails this device leaves the game.
  std::shared_ptr<const SceneLoad> sceneLoad_;
  bool sceneSwitching_ = false;
  // While a client's command is read: that connection. Its object arguments resolve only to
  // objects it has been sent, so a guessed id cannot reach a host-only object.
  int readingCommandFrom_ = -1;
  bool scenePrepared_ = false;
  std::string pendingScene_;
  std::string networkScene_;
  int maxConnections_ = 0;
  DisconnectReason lastDisconnect_ = DisconnectReason::Closed;
  Writer toHost_;
  std::map<int, Connection> connections_;  // host: 0 is the local client
  std::unordered_map<uint32_t, Ref<NetworkIdentity>> spawned_;
  std::vector<uint32_t> spawnOrder_;  // spawn order, for sending existing objects in order
  std::unordered_map<uint32_t, Ref<NetworkIdentity>> sceneObjects_;  // client: by scene id, not yet spawned
  std::vector<DeferredSpawn> deferred_;
  std::vector<HeldMessage> heldForScene_;  // client: what came after a scene change, until it loaded
  std::unordered_map<std::string, eng::Template> spawnables_;
  Ref<NetworkIdentity> localPlayer_;
  Ref<Object> manager_;
  NetworkManager* managerRaw_ = nullptr;
  uint32_t nextNetId_ = 1;
  std::vector<uint32_t> dirty_, flushing_;  // host: objects noted dirty since the last flush
  LayerCounters counters_;
};

}  // namespace eng::net
