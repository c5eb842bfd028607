#include "engine/net/NetworkSystem.h"

#include <algorithm>

#include "engine/net/EnetTransport.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkManager.h"
#include "engine/runtime/Runtime.h"

namespace eng::net {

NetworkSystem::NetworkSystem(Runtime& rt) : rt_(rt) {
  factory_ = [this] {
    TransportSettings s;
    s.log = [this](std::string_view line) { log().Warning("network transport: " + std::string(line)); };
    return std::make_unique<EnetTransport>(s);
  };
}

NetworkSystem::~NetworkSystem() {
  // Objects may outlive the module when the device is torn down; they must not call back.
  for (auto& [id, ref] : spawned_) {
    if (NetworkIdentity* ni = ref.Get()) ni->system_ = nullptr;
  }
  if (transport_) transport_->Stop();
}

Log& NetworkSystem::log() const { return rt_.log(); }

void NetworkSystem::SetTransportFactory(std::function<std::unique_ptr<Transport>()> factory) {
  factory_ = std::move(factory);
}

void NetworkSystem::SetManager(NetworkManager* manager) {
  managerRaw_ = manager;
  manager_ = Ref<Object>(manager);
}

NetworkManager* NetworkSystem::manager() const { return manager_.Get() ? managerRaw_ : nullptr; }

// ---- starting and stopping ------------------------------------------------------------------

bool NetworkSystem::StartHost(const std::string& address, int port, int maxConnections) {
  if (active()) {
    log().Warning("network: already running; stop first");
    return false;
  }
  if (maxConnections < 1 || port < 0 || port > 65535) {
    log().Error("network: cannot host with " + std::to_string(maxConnections) + " connections on port " +
                std::to_string(port));
    return false;
  }
  transport_ = factory_ ? factory_() : nullptr;
  if (!transport_ || !transport_->Listen(address, static_cast<uint16_t>(port), maxConnections - 1)) {
    log().Error("network: cannot host on " + address + ":" + std::to_string(port) +
                (transport_ ? ": " + transport_->LastError() : std::string()));
    transport_.reset();
    return false;
  }
  ResetState();
  mode_ = Mode::Host;
  maxConnections_ = maxConnections;
  connections_[0].id = 0;  // the host's own client never goes through the transport
  log().Info("network: hosting on " + address + ":" + std::to_string(transport_->BoundPort()) + " for " +
             std::to_string(maxConnections) + " players");
  return true;
}

bool NetworkSystem::StartClient(const std::string& address, int port) {
  if (active()) {
    log().Warning("network: already running; stop first");
    return false;
  }
  if (port < 0 || port > 65535) {
    log().Error("network: bad port " + std::to_string(port));
    return false;
  }
  transport_ = factory_ ? factory_() : nullptr;
  PeerId peer = transport_ ? transport_->Connect(address, static_cast<uint16_t>(port)) : kNoPeer;
  if (peer == kNoPeer) {
    log().Error("network: cannot connect to " + address + ":" + std::to_string(port) +
                (transport_ ? ": " + transport_->LastError() : std::string()));
    transport_.reset();
    return false;
  }
  ResetState();
  mode_ = Mode::Client;
  serverPeer_ = peer;
  log().Info("network: connecting to " + address + ":" + std::to_string(port));
  return true;
}

void NetworkSystem::LeaveOverBrokenScene() {
  // Nobody can play in a scene this device cannot build, and waiting would hang every player on
  // "loading": leave the game, through the manager so the offline scene comes back.
  log().Error("network: scene \"" + pendingScene_ + "\" failed to load (" + sceneLoad_->error() +
              "); leaving the game");
  sceneLoad_.reset();
  if (NetworkManager* m = manager()) {
    m->StopHost();  // stops a pure client too
  } else {
    Stop();
  }
}

void NetworkSystem::Stop() {
  if (!active()) return;
  if (transport_) {
    FlushOutgoing();
    transport_->Stop();
  }
  DestroyAllLocal();
  transport_.reset();
  mode_ = Mode::Off;
  ResetState();
  log().Info("network: stopped");
}

void NetworkSystem::ResetState() {
  serverPeer_ = kNoPeer;
  clientConnected_ = clientReady_ = awaitingSpawns_ = false;
  sceneLoadPending_ = sceneSwitching_ = scenePrepared_ = false;
  sceneLoad_.reset();
  pendingScene_.clear();
  networkScene_.clear();
  toHost_.Clear();
  connections_.clear();
  spawned_.clear();
  spawnOrder_.clear();
  dirty_.clear();
  sceneObjects_.clear();
  deferred_.clear();
  heldForScene_.clear();
  localPlayer_.Reset();
  nextNetId_ = 1;
}

void NetworkSystem::DestroyAllLocal() {
  // A client's copies go with the connection; the host's objects stay in its scene (the manager
  // loads the offline scene), but they are no longer networked.
  for (uint32_t netId : spawnOrder_) {
    auto it = spawned_.find(netId);
    if (it == spawned_.end()) continue;
    NetworkIdentity* id = it->second.Get();
    if (!id) continue;
    for (NetworkBehaviour* b : id->Behaviours()) {
      if (b && id->isClient_ && b->IsAlive()) b->OnStopClient();
    }
    id->system_ = nullptr;
    id->netId_ = 0;
    id->isServer_ = id->isClient_ = id->isLocalPlayer_ = id->ownedHere_ = false;
    if (mode_ == Mode::Client && id->sceneId_ == 0) rt_.Destroy(&id->gameObject());
  }
}

uint16_t NetworkSystem::BoundPort() const { return transport_ ? transport_->BoundPort() : 0; }

void NetworkSystem::Shutdown() { Stop(); }

// ---- frame ----------------------------------------------------------------------------------

void NetworkSystem::BeginFrame() {
  if (!transport_) return;
  if (sceneLoadPending_ && sceneLoad_ && sceneLoad_->failed()) return LeaveOverBrokenScene();
  // Handling an event may stop the network (a refused client); keep the events alive meanwhile.
  std::vector<Event> events;
  std::vector<std::vector<uint8_t>> payloads;
  for (const Event& e : transport_->Poll()) {
    events.push_back(e);
    payloads.emplace_back(e.data.begin(), e.data.end());
  }
  for (size_t i = 0; i < events.size() && transport_; ++i) {
    events[i].data = payloads[i];
    HandleEvent(events[i]);
  }
}

void NetworkSystem::LateFrame() {
  if (!active()) return;
  if (isServer()) FlushDirty();
  FlushOutgoing();
}

void NetworkSystem::FlushOutgoing() {
  if (!transport_) return;
  bool sent = false;
  auto send = [&](PeerId peer, Writer& w) {
    if (w.Size() == 0) return;
    transport_->Send(peer, kLayerChannel, w.Bytes(), Delivery::Reliable);
    w.Clear();
    sent = true;
  };
  if (isServer()) {
    for (auto& [id, c] : connections_) {
      if (id != 0) send(static_cast<PeerId>(id), c.out);
    }
  } else if (clientConnected_) {
    send(serverPeer_, toHost_);
  }
  if (sent) transport_->Flush();
}

bool NetworkSystem::Queue(Connection& c, MsgType type, const Writer& body) {
  if (c.id == 0) return true;  // the host's own client already has everything
  if (c.out.Size() + body.Size() > kPacketTarget && c.out.Size() > 0 && transport_) {
    transport_->Send(static_cast<PeerId>(c.id), kLayerChannel, c.out.Bytes(), Delivery::Reliable);
    c.out.Clear();
  }
  if (!AppendMessage(c.out, type, body.Bytes())) {
    log().Error(std::string("network: ") + ToString(type) + " message too long to send");
    return false;
  }
  ++counters_.messagesSent;
  return true;
}

void NetworkSystem::QueueToHost(MsgType type, const Writer& body) {
  if (!clientConnected_) return;
  if (toHost_.Size() + body.Size() > kPacketTarget && toHost_.Size() > 0 && transport_) {
    transport_->Send(serverPeer_, kLayerChannel, toHost_.Bytes(), Delivery::Reliable);
    toHost_.Clear();
  }
  if (!AppendMessage(toHost_, type, body.Bytes())) {
    log().Error(std::string("network: ") + ToString(type) + " message too long to send");
    return;
  }
  ++counters_.messagesSent;
}

void NetworkSystem::LogDropped(uint64_t LayerCounters::*counter, const std::string& what) {
  ++(counters_.*counter);
  log().Warning("network: dropped " + what);
}

void NetworkSystem::HandleEvent(const Event& e) {
  switch (e.type) {
    case EventType::Connected:
      if (isServer()) {
        OnServerConnected(e.peer);
      } else if (e.peer == serverPeer_) {
        clientConnected_ = true;
        log().Info("network: connected to the host");
        if (NetworkManager* m = manager()) m->OnClientConnect();
      }
      return;
    case EventType::Disconnected:
      if (isServer()) {
        OnServerDisconnected(e.peer);
      } else if (e.peer == serverPeer_) {
        ClientDisconnected(e.reason);
      }
      return;
    case EventType::Received:
      if (isServer() && !FindConnection(e.peer)) return;
      if (!isServer() && e.peer != serverPeer_) return;
      HandlePacket(isServer() ? static_cast<int>(e.peer) : -1, e.data);
      return;
  }
}

void NetworkSystem::HandlePacket(int from, std::span<const uint8_t> packet) {
  std::string error;
  bool ok = ForEachMessage(
      packet, [&](uint8_t type, std::span<const uint8_t> body) { HandleMessage(from, type, body); }, &error);
  if (!ok) LogDropped(&LayerCounters::malformed, "the rest of a packet from " + std::to_string(from) + ": " + error);
}

void NetworkSystem::HandleMessage(int from, uint8_t type, std::span<const uint8_t> body) {
  ++counters_.messagesReceived;
  if (!active()) return;
  Reader r(body);
  auto unexpected = [&] {
    LogDropped(&LayerCounters::unknownMessages, "message type " + std::to_string(type) + " (" +
                                                    ToString(static_cast<MsgType>(type)) + ") from " +
                                                    (isServer() ? "connection " + std::to_string(from) : "the host"));
  };
  if (type == 0 || type > kMaxMsgType) return unexpected();
  auto msg = static_cast<MsgType>(type);
  if (isServer()) {
    switch (msg) {
      case MsgType::Ready: {
        // The scene the client is ready in. A client that joins from its menu may say Ready before
        // the host's scene name reaches it; that Ready crossed the scene change on the way and must
        // not count, or the spawns would reach a client still loading and be lost. Its next Ready,
        // sent once the host's scene has loaded there, names that scene.
        std::string scene;
        if (r.Remaining() > 0) scene = r.ReadText(kMaxNetText);
        if (!r.Finish()) return LogDropped(&LayerCounters::malformed, "Ready: " + r.Error());
        // The host loads its own scene first and names it to the clients after that, so a Ready
        // that arrives while that load is still to come was sent before the change: the objects it
        // would bring are the ones about to go.
        if (sceneLoadPending_) {
          log().Debug("network: connection " + std::to_string(from) + " was ready before the scene change to \"" +
                      networkScene_ + "\"; waiting for its Ready there");
          return;
        }
        if (!scene.empty() && !networkScene_.empty() && scene != networkScene_) {
          log().Debug("network: connection " + std::to_string(from) + " was ready in \"" + scene +
                      "\", not yet in \"" + networkScene_ + "\"; waiting for its scene to load");
          return;
        }
        if (NetworkManager* m = manager()) {
          m->OnServerReady(from);
        } else {
          SetClientReady(from);
        }
        return;
      }
      case MsgType::AddPlayer:
        if (!r.Finish()) return LogDropped(&LayerCounters::malformed, "AddPlayer: " + r.Error());
        if (NetworkManager* m = manager()) m->OnServerAddPlayer(from);
        return;
      case MsgType::Command:
        return ServerHandleCommand(from, r);
      default:
        return unexpected();
    }
  }
  // What the host sends after a scene change belongs to the scene this device is loading: it waits
  // until that scene is here instead of landing in the one about to go (a link that held a datagram
  // back delivers it together with the ones behind it, in the same frame as the change).
  if (sceneLoadPending_ && msg != MsgType::SceneChange) {
    heldForScene_.push_back({type, std::vector<uint8_t>(body.begin(), body.end())});
    return;
  }
  ClientHandleMessage(msg, body);
}

void NetworkSystem::ClientHandleMessage(MsgType msg, std::span<const uint8_t> body) {
  Reader r(body);
  auto unexpected = [&] {
    LogDropped(&LayerCounters::unknownMessages, "message type " + std::to_string(static_cast<int>(msg)) + " (" +
                                                    ToString(msg) + ") from the host");
  };
  switch (msg) {
    case MsgType::SceneChange: return ClientHandleSceneChange(r);
    case MsgType::Spawn: return ClientHandleSpawn(r, body);
    case MsgType::SpawnsDone:
      if (!r.Finish()) return LogDropped(&LayerCounters::malformed, "SpawnsDone: " + r.Error());
      return ClientHandleSpawnsDone();
    case MsgType::Destroy: return ClientHandleDestroy(r);
    case MsgType::Owner: return ClientHandleOwner(r);
    case MsgType::Sync: return ClientHandleSync(r, body);
    case MsgType::Rpc: return ClientHandleCall(CallKind::Rpc, r);
    case MsgType::TargetRpc: return ClientHandleCall(CallKind::Target, r);
    default:
      return unexpected();
  }
}

// ---- scenes ---------------------------------------------------------------------------------

bool NetworkSystem::ServerChangeScene(const std::string& scene) {
  if (!isServer()) {
    log().Warning("network: only the host changes the scene");
    return false;
  }
  if (scene.empty()) return false;
  networkScene_ = scene;
  pendingScene_ = scene;
  sceneLoadPending_ = true;
  sceneSwitching_ = true;
  Writer body;
  body.WriteText(scene, kMaxNetText);
  for (auto& [id, c] : connections_) {
    c.ready = false;
    Queue(c, MsgType::SceneChange, body);
  }
  sceneLoad_ = rt_.scenes().LoadSceneTracked(scene);
  if (sceneLoad_->failed()) {
    log().Error("network: the host cannot load scene \"" + scene + "\"");
    sceneLoadPending_ = sceneSwitching_ = false;
    sceneLoad_.reset();
    return false;
  }
  log().Info("network: changing scene to \"" + scene + "\"");
  return true;
}

bool NetworkSystem::clientLoadingScene() const {
  if (!active()) return false;
  return sceneLoadPending_ || (!isHost() && !clientConnected_);
}

void NetworkSystem::SceneLoaded() {
  if (!active() || !sceneLoadPending_) return;
  if (rt_.scenes().ActiveScene().name != pendingScene_) return;
  // The scene was named again (or another one after it) before it loaded: that later load would
  // destroy whatever arrived in between, so the handshake waits for the last one.
  if (rt_.scenes().HasPendingLoad()) return;
  sceneLoadPending_ = false;
  sceneSwitching_ = false;
  // Whatever the old scene held is gone on this device.
  std::erase_if(spawnOrder_, [this](uint32_t id) {
    auto it = spawned_.find(id);
    if (it != spawned_.end() && it->second.Get()) return false;
    if (it != spawned_.end()) spawned_.erase(it);
    return true;
  });
  NetworkManager* m = manager();
  if (isServer()) {
    ServerSpawnSceneObjects();
    if (m) m->OnServerSceneChanged(pendingScene_);
    if (m) {
      m->OnClientSceneChanged();
    } else {
      ClientReady();
    }
  } else {
    PrepareSceneObjects();
    if (m) {
      m->OnClientSceneChanged();
    } else {
      ClientReady();
    }
    // Now what came for this scene while it loaded, in the order it came.
    auto held = std::move(heldForScene_);
    heldForScene_.clear();
    for (size_t i = 0; i < held.size() && active() && !sceneLoadPending_; ++i) {
      ClientHandleMessage(static_cast<MsgType>(held[i].type), held[i].body);
    }
  }
}

void NetworkSystem::ClientHandleSceneChange(Reader& r) {
  std::string scene = r.ReadText(kMaxNetText);
  if (!r.Finish() || scene.empty()) return LogDropped(&LayerCounters::malformed, "SceneChange: " + r.Error());
  // Whatever was kept for a load that this one replaces was meant for a scene that is gone on the
  // host too (it sends nothing more to a client that is not ready there).
  if (!heldForScene_.empty()) {
    log().Debug("network: " + std::to_string(heldForScene_.size()) + " messages for \"" + pendingScene_ +
                "\" left behind by the change to \"" + scene + "\"");
    heldForScene_.clear();
  }
  clientReady_ = false;
  networkScene_ = scene;
  pendingScene_ = scene;
  sceneLoadPending_ = true;
  sceneLoad_ = rt_.scenes().LoadSceneTracked(scene);
  if (sceneLoad_->failed()) {
    log().Error("network: cannot load the host's scene \"" + scene + "\"");
    sceneLoadPending_ = false;
    sceneLoad_.reset();
  }
}

void NetworkSystem::PrepareSceneObjects() {
  // Networked objects placed in the scene wait, switched off, until the host spawns them; the host
  // numbers the same objects in the same order, so a scene id finds the same object on both sides.
  sceneObjects_.clear();
  scenePrepared_ = true;
  uint32_t next = 1;
  for (auto& obj : rt_.objects()) {
    if (!obj->IsAlive() || obj->transform().parent()) continue;
    NetworkIdentity* id = obj->GetComponent<NetworkIdentity>();
    if (!id || id->spawned() || !id->assetId().empty() || obj->survivesSceneLoad()) continue;
    id->sceneId_ = next++;
    if (isServer()) continue;
    sceneObjects_[id->sceneId_] = Ref<NetworkIdentity>(id);
    if (obj->activeSelf()) obj->SetActive(false);
  }
}

void NetworkSystem::ServerSpawnSceneObjects() {
  PrepareSceneObjects();
  std::vector<NetworkIdentity*> found;
  for (auto& obj : rt_.objects()) {
    if (!obj->IsAlive() || obj->transform().parent()) continue;
    NetworkIdentity* id = obj->GetComponent<NetworkIdentity>();
    if (id && id->sceneId_ != 0 && !id->spawned()) found.push_back(id);
  }
  for (NetworkIdentity* id : found) Spawn(id->gameObject());
}

void NetworkSystem::SpawnSceneObjects(const std::string& sceneName) {
  if (!isServer()) return;
  networkScene_ = sceneName;
  ServerSpawnSceneObjects();
}

void NetworkSystem::ClientReady() {
  if (!active()) return;
  if (isServer()) {
    clientReady_ = true;
    if (NetworkManager* m = manager()) {
      m->OnServerReady(0);
    } else {
      SetClientReady(0);
    }
    return;
  }
  if (!clientConnected_ || clientReady_) return;
  if (!scenePrepared_) PrepareSceneObjects();
  clientReady_ = true;
  awaitingSpawns_ = true;
  Writer body;
  body.WriteText(rt_.scenes().ActiveScene().name, kMaxNetText);
  QueueToHost(MsgType::Ready, body);
}

void NetworkSystem::ClientAddPlayer() {
  if (!active()) return;
  if (localPlayer_.Get()) return;
  if (isServer()) {
    if (NetworkManager* m = manager()) m->OnServerAddPlayer(0);
    return;
  }
  QueueToHost(MsgType::AddPlayer, Writer{});
}

bool NetworkSystem::IsReady(int connection) const {
  const Connection* c = FindConnection(connection);
  return c && c->ready;
}

void NetworkSystem::SetClientReady(int connection) {
  Connection* c = FindConnection(connection);
  if (!isServer() || !c || c->ready) return;
  c->ready = true;
  if (connection == 0) return;
  for (uint32_t netId : spawnOrder_) {
    auto it = spawned_.find(netId);
    NetworkIdentity* id = it == spawned_.end() ? nullptr : it->second.Get();
    if (id && !id->serverOnly) SendSpawn(*c, *id);
  }
  Queue(*c, MsgType::SpawnsDone, Writer{});
}

// ---- connections ----------------------------------------------------------------------------

NetworkSystem::Connection* NetworkSystem::FindConnection(int id) {
  auto it = connections_.find(id);
  return it == connections_.end() ? nullptr : &it->second;
}

const NetworkSystem::Connection* NetworkSystem::FindConnection(int id) const {
  auto it = connections_.find(id);
  return it == connections_.end() ? nullptr : &it->second;
}

void NetworkSystem::OnServerConnected(PeerId peer) {
  if (static_cast<int>(connections_.size()) >= maxConnections_) {
    ++counters_.refusedConnections;
    log().Warning("network: refused connection " + std::to_string(peer) + ": the game is full (" +
                  std::to_string(maxConnections_) + ")");
    transport_->Disconnect(peer);
    return;
  }
  Connection& c = connections_[peer];
  c.id = peer;
  log().Info("network: connection " + std::to_string(peer) + " joined");
  if (!networkScene_.empty()) {
    Writer body;
    body.WriteText(networkScene_, kMaxNetText);
    Queue(c, MsgType::SceneChange, body);
  }
  if (NetworkManager* m = manager()) m->OnServerConnect(peer);
}

void NetworkSystem::OnServerDisconnected(PeerId peer) {
  auto it = connections_.find(peer);
  if (it == connections_.end()) return;
  log().Info("network: connection " + std::to_string(peer) + " left");
  if (NetworkManager* m = manager()) {
    m->OnServerDisconnect(peer);
  }
  // Whatever the connection owned leaves with it.
  std::vector<GameObject*> owned;
  for (uint32_t netId : spawnOrder_) {
    auto s = spawned_.find(netId);
    NetworkIdentity* id = s == spawned_.end() ? nullptr : s->second.Get();
    if (id && id->ownerConnection_ == peer) owned.push_back(&id->gameObject());
  }
  for (GameObject* obj : owned) Destroy(*obj);
  for (auto& [netId, ref] : spawned_) {
    if (NetworkIdentity* id = ref.Get()) std::erase(id->observers_, static_cast<int>(peer));
  }
  connections_.erase(peer);
}

void NetworkSystem::ClientDisconnected(DisconnectReason reason) {
  log().Info(std::string("network: disconnected from the host (") + ToString(reason) + ")");
  NetworkManager* m = manager();
  Stop();
  lastDisconnect_ = reason;
  if (m) m->OnClientDisconnect();
}

void NetworkSystem::Disconnect(int connection) {
  if (!transport_) return;
  if (isServer() && connection > 0) transport_->Disconnect(static_cast<PeerId>(connection));
}

std::vector<int> NetworkSystem::Connections() const {
  std::vector<int> out;
  if (!isServer()) return out;
  for (auto& [id, c] : connections_) out.push_back(id);
  return out;
}

float NetworkSystem::RoundTripMs() const {
  if (!transport_ || isServer()) return 0.0f;
  return static_cast<float>(transport_->RoundTripMs(serverPeer_));
}

float NetworkSystem::RoundTripMs(int connection) const {
  if (!transport_ || connection <= 0) return 0.0f;
  return static_cast<float>(transport_->RoundTripMs(static_cast<PeerId>(connection)));
}

TransportStats NetworkSystem::Stats() const { return transport_ ? transport_->Stats() : TransportStats{}; }

}  // namespace eng::net
