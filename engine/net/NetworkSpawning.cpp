// NetworkSystem: networked objects — spawning, destroying, player objects and their state.
#include <algorithm>
#include <any>

#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkSystem.h"
#include "engine/runtime/Runtime.h"

namespace eng::net {

namespace {

// Runs a game hook without letting its failure unwind through the network code.
template <class F>
void Guard(Log& log, const char* what, NetworkBehaviour& b, F&& fn) {
  // A failure is logged with the component's type and the caller goes on, so one component's hook
  // cannot keep the others from running.
  try {
    fn();
  } catch (const std::exception& e) {
    log.Error(std::string(what) + " of " + b.TypeName() + " failed: " + e.what());
  }
}

}  // namespace

void NetworkSystem::RegisterSpawnable(const eng::Template& t) {
  GameObject* root = t.Get();
  if (!root) {
    log().Warning("network: cannot register an empty template \"" + t.name + "\" as spawnable");
    return;
  }
  NetworkIdentity* id = root->GetComponent<NetworkIdentity>();
  if (!id) {
    log().Warning("network: template \"" + t.name + "\" has no NetworkIdentity; not spawnable");
    return;
  }
  // A template without a name goes by its root object's name. This name is what a spawn message
  // carries, so both sides must arrive at the same one; registering a name again replaces the
  // earlier template.
  std::string name = t.name.empty() ? root->name : t.name;
  id->assetId_ = name;  // every copy made from now on says where it came from
  spawnables_[name] = eng::Template{name, t.root};
}

// ---- lookups --------------------------------------------------------------------------------

NetworkIdentity* NetworkSystem::FindIdentity(uint32_t netId) const {
  // Null means either an unknown id or an entry whose object is already destroyed; callers treat
  // both alike.
  auto it = spawned_.find(netId);
  return it == spawned_.end() ? nullptr : it->second.Get();
}

GameObject* NetworkSystem::FindLocalObject(uint32_t netId) const {
  NetworkIdentity* id = FindIdentity(netId);
  return id ? &id->gameObject() : nullptr;
}

size_t NetworkSystem::SpawnedCount() const {
  size_t n = 0;
  // Entries can outlast their objects, so live references are counted and not the size of the map.
  for (auto& [id, ref] : spawned_) n += ref.Get() != nullptr;
  return n;
}

std::vector<uint32_t> NetworkSystem::SpawnedIds() const {
  std::vector<uint32_t> ids;
  for (auto& [id, ref] : spawned_) {
    if (ref.Get()) ids.push_back(id);
  }
  return ids;
}

uint32_t NetworkSystem::NetIdOf(const GameObject* obj) const {
  if (!obj) return 0;
  // The search goes up through the parents, so a child of a networked object yields the id of that
  // object. Anything not spawned by this system yields 0.
  NetworkIdentity* id = obj->GetComponentInParent<NetworkIdentity>();
  return id && id->system_ == this ? id->netId() : 0;
}

GameObject* NetworkSystem::ObjectOf(uint32_t netId) const {
  NetworkIdentity* id = FindIdentity(netId);
  if (!id) return nullptr;
  // While a command from a remote client is handled, an object that client does not have reads as
  // null. If connection 2 names object 9 and only connection 3 observes it, the result is nullptr;
  // outside a command the same id resolves.
  if (readingCommandFrom_ > 0 &&
      std::find(id->observers_.begin(), id->observers_.end(), readingCommandFrom_) == id->observers_.end()) {
    return nullptr;
  }
  return &id->gameObject();
}

// Shared by host and client. The caller must have set netId_ already: it is the key here, and once
// it is nonzero Behaviours() stops collecting anew, so the list built below fixes the wire order.
void NetworkSystem::Register(NetworkIdentity& id) {
  id.system_ = this;
  spawned_[id.netId_] = Ref<NetworkIdentity>(&id);
  spawnOrder_.push_back(id.netId_);
  id.CollectBehaviours();
  // Each component takes one bit of a 32-bit mask in state messages. Those past the limit keep
  // their place in the list and still get start notices and calls.
  if (id.Behaviours().size() > kMaxSyncedBehaviours) {
    log().Error("network: \"" + id.gameObject().name + "\" has " + std::to_string(id.Behaviours().size()) +
                " networked components; only the first " + std::to_string(kMaxSyncedBehaviours) +
                " synchronise their state");
  }
}

// Removes only the system's own records. The callers also reset the identity's netId_ and system_,
// or it would still count as spawned.
void NetworkSystem::Forget(uint32_t netId) {
  spawned_.erase(netId);
  std::erase(spawnOrder_, netId);
}

// ---- host: spawning -------------------------------------------------------------------------

void NetworkSystem::Spawn(GameObject& obj) { Spawn(obj, -1); }

// The order matters: identity fields, registration, OnStartServer, OnStartClient and only then the
// messages to clients. Whatever the notices set is therefore already part of the state that
// clients receive.
void NetworkSystem::Spawn(GameObject& obj, int ownerConnection) {
  if (!isServer()) {
    log().Warning("network: Spawn of \"" + obj.name + "\" ignored: only the host spawns");
    return;
  }
  NetworkIdentity* id = obj.GetComponent<NetworkIdentity>();
  if (!id) {
    log().Error("network: Spawn of \"" + obj.name + "\" refused: it has no NetworkIdentity");
    return;
  }
  // Spawning twice does nothing; an owner passed the second time is ignored.
  if (id->spawned()) return;
  // A client finds a scene object by its scene id and makes any other from a template name. An
  // object with neither could not be recreated there.
  if (id->sceneId_ == 0 && !IsSpawnable(id->assetId_)) {
    log().Error("network: Spawn of \"" + obj.name + "\" refused: not made from a registered spawnable template");
    return;
  }
  // An owner that is no longer connected falls back to -1, the host itself.
  if (ownerConnection >= 0 && !FindConnection(ownerConnection)) ownerConnection = -1;
  // Ids are handed out in rising order, which FlushDirty relies on to send changes in spawn order.
  id->netId_ = nextNetId_++;
  id->isServer_ = true;
  id->isClient_ = true;  // the host is its own client
  id->ownerConnection_ = ownerConnection;
  // Both -1 (the host) and 0 (the host's own client) mean owned here; an owner of 2 gives false.
  id->ownedHere_ = ownerConnection <= 0;
  Register(*id);
  for (NetworkBehaviour* b : id->Behaviours()) {
    // An entry can be null when an earlier notice destroyed that component.
    if (b) Guard(log(), "OnStartServer", *b, [b] { b->OnStartServer(); });
  }
  id->startedServer_ = true;
  if (id->IsAlive()) {
    for (NetworkBehaviour* b : id->Behaviours()) {
      if (b) Guard(log(), "OnStartClient", *b, [b] { b->OnStartClient(); });
    }
    id->startedClient_ = true;
  }
  // A notice may have destroyed the object, and then there is nothing to send.
  if (!id->IsAlive() || id->serverOnly) return;
  for (auto& [cid, c] : connections_) {
    // Connection 0 is the host's own client and already has the object.
    if (cid != 0 && c.ready) SendSpawn(c, *id);
  }
  for (NetworkBehaviour* b : id->Behaviours()) {
    // The clients just got the full state, so bits set by the notices would only send the same
    // values again.
    if (b) b->ClearDirtyBits();
  }
}

// Writes a mask of the components that follow, then each one's state in list order. With
// synchronised variables on components 0 and 2 but not on 1, the mask is 1 + 4 = 5.
// ReadAndApplyState reads this layout, so the two must change together.
void NetworkSystem::WriteFullState(NetworkIdentity& id, Writer& w) {
  const auto& list = id.Behaviours();
  uint32_t present = 0;
  for (size_t i = 0; i < list.size() && i < kMaxSyncedBehaviours; ++i) {
    if (list[i] && list[i]->NetInfo() && !list[i]->NetInfo()->syncs.empty()) present |= 1u << i;
  }
  WriteVarUInt(w, present);
  for (size_t i = 0; i < list.size() && i < kMaxSyncedBehaviours; ++i) {
    if (present & (1u << i)) list[i]->WriteState(w, *this, ~0u);
  }
}

// The fields must stay in the order ClientHandleSpawn reads them. The flags depend on the
// recipient, so the message is built anew for each connection.
void NetworkSystem::SendSpawn(Connection& c, NetworkIdentity& id) {
  if (c.id == 0) return;
  Writer w;
  WriteVarUInt(w, id.netId_);
  uint8_t flags = 0;
  if (id.ownerConnection_ == c.id) flags |= kFlagOwned;
  if (c.player.Get() == &id) flags |= kFlagLocalPlayer;
  if (id.sceneId_ != 0) flags |= kFlagSceneObject;
  w.WriteU8(flags);
  if (id.sceneId_ != 0) {
    WriteVarUInt(w, id.sceneId_);
  } else {
    w.WriteText(id.assetId_, kMaxNetText);
  }
  Transform& t = id.gameObject().transform();
  w.WriteVec3(t.position());
  w.WriteQuat(t.rotation());
  WriteFullState(id, w);
  if (w.Failed()) {
    log().Error("network: cannot send \"" + id.gameObject().name + "\": " + w.Error());
    return;
  }
  // A spawn that could not be queued leaves the client without the object, so it is no observer.
  if (!Queue(c, MsgType::Spawn, w)) return;
  // An id listed twice would get every later change twice, so a repeated spawn adds no second
  // entry.
  if (std::find(id.observers_.begin(), id.observers_.end(), c.id) == id.observers_.end()) id.observers_.push_back(c.id);
}

void NetworkSystem::Destroy(GameObject& obj) {
  if (!isServer()) {
    log().Warning("network: Destroy of \"" + obj.name + "\" ignored: only the host destroys networked objects");
    return;
  }
  NetworkIdentity* id = obj.GetComponent<NetworkIdentity>();
  if (!id || !id->spawned()) {
    // An object that was never spawned is unknown to clients and is simply destroyed here.
    rt_.Destroy(&obj);
    return;
  }
  // Clients are told now and the identity is detached; when its own OnDestroy runs later, system_
  // is null and nothing is sent twice.
  OnIdentityDestroyed(*id);
  rt_.Destroy(&obj);
}

void NetworkSystem::OnIdentityDestroyed(NetworkIdentity& id) {
  if (!id.spawned() || id.system_ != this) return;
  uint32_t netId = id.netId_;
  // During a scene switch the records below are still cleared, but no Destroy messages go out.
  if (isServer() && !sceneSwitching_ && !id.serverOnly) {
    Writer w;
    WriteVarUInt(w, netId);
    for (int conn : id.observers_) {
      if (Connection* c = FindConnection(conn)) Queue(*c, MsgType::Destroy, w);
    }
  }
  id.observers_.clear();
  // The local player and each connection's player are let go as well, so PlayerForConnection
  // answers null and a new player can be added.
  if (localPlayer_.Get() == &id) localPlayer_.Reset();
  for (auto& [cid, c] : connections_) {
    if (c.player.Get() == &id) c.player.Reset();
  }
  Forget(netId);
  id.netId_ = 0;
  id.system_ = nullptr;
}

// ---- host: player objects ---------------------------------------------------------------------

bool NetworkSystem::AddPlayerForConnection(int connection, GameObject& player) {
  return SetPlayer(connection, player, false);
}

bool NetworkSystem::ReplacePlayerForConnection(int connection, GameObject& player) {
  return SetPlayer(connection, player, true);
}

GameObject* NetworkSystem::PlayerForConnection(int connection) const {
  const Connection* c = FindConnection(connection);
  NetworkIdentity* id = c ? c->player.Get() : nullptr;
  return id ? &id->gameObject() : nullptr;
}

// Add and Replace differ only when the connection already has a player: Add refuses, Replace hands
// the old object back to the host. The new object is then spawned, or has its ownership changed if
// it already exists.
bool NetworkSystem::SetPlayer(int connection, GameObject& player, bool replace) {
  const char* what = replace ? "ReplacePlayerForConnection" : "AddPlayerForConnection";
  if (!isServer()) {
    log().Warning(std::string("network: ") + what + " ignored: host only");
    return false;
  }
  Connection* c = FindConnection(connection);
  NetworkIdentity* id = player.GetComponent<NetworkIdentity>();
  if (!c || !id) {
    log().Warning(std::string("network: ") + what + ": " + (!c ? "no connection " + std::to_string(connection)
                                                                : "\"" + player.name + "\" has no NetworkIdentity"));
    return false;
  }
  NetworkIdentity* old = c->player.Get();
  if (old && !replace) {
    log().Warning("network: connection " + std::to_string(connection) + " already has a player object");
    return false;
  }
  // Reached with the same object only when replacing, since Add has already refused; there is
  // nothing to change.
  if (old == id) return true;
  if (old) {
    // The old object stays spawned but now belongs to the host. Its fields change before
    // SendOwner, which works out its flags from them.
    old->isLocalPlayer_ = false;
    old->ownerConnection_ = -1;
    old->ownedHere_ = true;
    if (connection == 0) localPlayer_.Reset();
    SendOwner(connection, *old);
  }
  // Set before Spawn, because SendSpawn compares against it to mark the object as the recipient's
  // local player.
  c->player = Ref<NetworkIdentity>(id);
  id->ownerConnection_ = connection;
  if (!id->spawned()) {
    Spawn(player, connection);
    // Spawn returns nothing, so a missing net id is the sign that it refused; the connection must
    // then not keep the object as its player.
    if (!id->spawned()) {
      c->player.Reset();
      return false;
    }
  } else {
    id->ownedHere_ = connection == 0;
    // A client that has the object needs only the new flags; a ready one without it needs the
    // whole spawn.
    if (std::find(id->observers_.begin(), id->observers_.end(), connection) != id->observers_.end()) {
      SendOwner(connection, *id);
    } else if (c->ready && connection != 0 && !id->serverOnly) {
      SendSpawn(*c, *id);
    }
  }
  // Comes last on the host, so OnStartLocalPlayer runs after OnStartServer and OnStartClient.
  if (connection == 0) SetLocalPlayer(*id);
  return true;
}

void NetworkSystem::SendOwner(int connection, NetworkIdentity& id) {
  Connection* c = FindConnection(connection);
  // The host's own client gets no message; its flags are set directly on the identity.
  if (!c || connection == 0) return;
  Writer w;
  WriteVarUInt(w, id.netId_);
  uint8_t flags = 0;
  if (id.ownerConnection_ == connection) flags |= kFlagOwned;
  if (c->player.Get() == &id) flags |= kFlagLocalPlayer;
  w.WriteU8(flags);
  Queue(*c, MsgType::Owner, w);
}

void NetworkSystem::SetLocalPlayer(NetworkIdentity& id) {
  if (NetworkIdentity* old = localPlayer_.Get(); old && old != &id) old->isLocalPlayer_ = false;
  localPlayer_ = Ref<NetworkIdentity>(&id);
  // An object that is already the local player returns here, so a repeated Owner or Spawn message
  // does not run OnStartLocalPlayer again.
  if (id.isLocalPlayer_) return;
  id.isLocalPlayer_ = true;
  for (NetworkBehaviour* b : id.Behaviours()) {
    if (b) Guard(log(), "OnStartLocalPlayer", *b, [b] { b->OnStartLocalPlayer(); });
  }
}

// ---- host: changed state ----------------------------------------------------------------------

void NetworkSystem::FlushDirty() {
  // The objects noted dirty, in spawn order: the host's net ids grow with it.
  flushing_.swap(dirty_);
  // After the swap, ids noted while this flush runs gather in dirty_ for the next one, and the
  // list being walked does not change underfoot.
  dirty_.clear();
  // Sorting also brings duplicates together, which unique needs: 7, 3, 7 becomes 3, 7 and each
  // object is sent once.
  std::sort(flushing_.begin(), flushing_.end());
  flushing_.erase(std::unique(flushing_.begin(), flushing_.end()), flushing_.end());
  for (uint32_t netId : flushing_) {
    auto it = spawned_.find(netId);
    NetworkIdentity* id = it == spawned_.end() ? nullptr : it->second.Get();
    // The object may have been destroyed after it was noted.
    if (!id) continue;
    const auto& list = id->Behaviours();
    uint32_t changed = 0;
    for (size_t i = 0; i < list.size() && i < kMaxSyncedBehaviours; ++i) {
      // DirtyMask counts only bits of declared variables, so other bits set through SetDirtyBit
      // cause no message.
      if (list[i] && list[i]->DirtyMask()) changed |= 1u << i;
    }
    if (!changed) continue;
    if (!id->observers_.empty() && !id->serverOnly) {
      Writer w;
      WriteVarUInt(w, netId);
      // The same layout as WriteFullState, but with changed components only: a change in component
      // 1 alone gives the mask 2.
      WriteVarUInt(w, changed);
      for (size_t i = 0; i < list.size() && i < kMaxSyncedBehaviours; ++i) {
        if (changed & (1u << i)) list[i]->WriteState(w, *this, list[i]->DirtyMask());
      }
      if (w.Failed()) {
        log().Error("network: cannot send changes of \"" + id->gameObject().name + "\": " + w.Error());
      } else {
        SendToObservers(*id, MsgType::Sync, w);
      }
    }
    // The bits are cleared even when nobody observes the object; a client that gets it later
    // receives the full state with the spawn.
    for (NetworkBehaviour* b : list) {
      if (b) b->ClearDirtyBits();
    }
  }
  flushing_.clear();
}

void NetworkSystem::SendToObservers(NetworkIdentity& id, MsgType type, const Writer& body) {
  for (int conn : id.observers_) {
    Connection* c = FindConnection(conn);
    // An observer whose connection is gone or not ready is passed over but stays in the list.
    if (c && c->ready) Queue(*c, type, body);
  }
}

// ---- reading state (both halves) ----------------------------------------------------------------

bool NetworkSystem::ReadAndApplyState(NetworkIdentity& id, Reader& r, bool runHooks) {
  // Decoding and applying are separate passes; this holds a decoded value with its target in
  // between.
  struct Pending {
    NetworkBehaviour* behaviour;
    const SyncDecl* decl;
    std::any value;
  };
  std::vector<Pending> values;
  const auto& list = id.Behaviours();
  uint32_t present = ReadVarUInt(r);
  for (size_t i = 0; i < kMaxSyncedBehaviours && !r.Failed(); ++i) {
    if (!(present & (1u << i))) continue;
    const NetTypeInfo* info = i < list.size() && list[i] ? list[i]->NetInfo() : nullptr;
    // Without the declarations the length of this component's values is unknown, so nothing after
    // it could be read and the whole message fails.
    if (!info) {
      FailReader(r);
      break;
    }
    uint32_t declared = 0;
    for (const SyncDecl& d : info->syncs) declared |= d.bit;
    uint32_t mask = ReadVarUInt(r);
    // An undeclared bit would announce a value nobody can decode. With declared bits 1 and 2, a
    // mask of 4 fails here.
    if (mask & ~declared) {
      FailReader(r);
      break;
    }
    // Values are read in declaration order, so WriteState has to write them in that order too.
    for (const SyncDecl& d : info->syncs) {
      if (mask & d.bit) values.push_back({list[i], &d, d.decode(r, *this)});
    }
  }
  // Nothing is applied unless the whole message read back.
  if (!r.Finish()) return false;
  for (Pending& p : values) {
    // A change hook run for an earlier value may have destroyed this component.
    if (!p.behaviour->IsAlive()) continue;
    Guard(log(), "change hook", *p.behaviour, [&] { p.decl->apply(*p.behaviour, p.value, runHooks); });
  }
  return true;
}

// ---- client: objects ----------------------------------------------------------------------------

void NetworkSystem::ClientHandleSpawn(Reader& r, std::span<const uint8_t> body) {
  uint32_t netId = ReadVarUInt(r);
  uint8_t flags = r.ReadU8();
  uint32_t sceneId = 0;
  std::string assetId;
  if (flags & kFlagSceneObject) {
    sceneId = ReadVarUInt(r);
  } else {
    assetId = r.ReadText(kMaxNetText);
  }
  glm::vec3 position = r.ReadVec3<glm::vec3>();
  glm::quat rotation = r.ReadQuat<glm::quat>();
  // Zero marks an object that is not spawned, so it cannot serve as a net id.
  if (r.Failed() || netId == 0) return LogDropped(&LayerCounters::malformed, "Spawn: " + r.Error());
  // The rest of the body is the state. It is cut out here because it may have to be kept and read
  // later.
  std::span<const uint8_t> state = body.subspan(r.Offset());

  // A spawn for an object already here makes no second copy; it only renews ownership and state.
  NetworkIdentity* id = FindIdentity(netId);
  if (!id) {
    if (sceneId != 0) {
      auto it = sceneObjects_.find(sceneId);
      id = it == sceneObjects_.end() ? nullptr : it->second.Get();
      if (!id) {
        return LogDropped(&LayerCounters::unknownNetIds, "Spawn of scene object " + std::to_string(sceneId) +
                                                             ": no such networked object in this scene");
      }
      // Taken out of the map, so each scene object is claimed by one spawn.
      sceneObjects_.erase(it);
      id->gameObject().transform().SetPositionAndRotation(position, glm::normalize(rotation));
    } else {
      auto it = spawnables_.find(assetId);
      if (it == spawnables_.end() || !it->second.Get()) {
        return LogDropped(&LayerCounters::unknownAssets, "Spawn of template \"" + assetId + "\": not registered here");
      }
      GameObject* obj = rt_.Instantiate(it->second, position, glm::normalize(rotation));
      id = obj ? obj->GetComponent<NetworkIdentity>() : nullptr;
      if (!id) return;
    }
    // The id has to be in place before Register, which uses it as the key.
    id->netId_ = netId;
    id->isClient_ = true;
    Register(*id);
  }
  id->ownedHere_ = (flags & kFlagOwned) != 0;

  if (awaitingSpawns_) {
    // The first objects are applied together once all of them exist, so references between them
    // resolve whatever order they came in.
    deferred_.push_back({Ref<NetworkIdentity>(id), std::vector<uint8_t>(state.begin(), state.end()), flags});
    // State and start notices for this object are left to ClientHandleSpawnsDone.
    return;
  }
  Reader sr(state);
  // Change hooks stay off for the first state; components see the values complete in
  // OnStartClient.
  if (!ReadAndApplyState(*id, sr, false)) {
    LogDropped(&LayerCounters::malformed, "Spawn state of " + std::to_string(netId) + ": " + sr.Error());
    DropSpawned(*id);
    return;
  }
  StartOnClient(*id, (flags & kFlagLocalPlayer) != 0);
}

void NetworkSystem::DropSpawned(NetworkIdentity& id) {
  // A copy whose state did not read back is not kept half made.
  Forget(id.netId_);
  // With system_ null, the object's OnDestroy no longer reports back to this system.
  id.netId_ = 0;
  id.system_ = nullptr;
  // Only a copy made from a template is destroyed; a scene object belongs to the scene and stays.
  if (id.sceneId_ == 0) rt_.DestroyImmediate(&id.gameObject());
}

void NetworkSystem::ClientHandleSpawnsDone() {
  // Cleared first, so a spawn arriving from now on is applied straight away.
  awaitingSpawns_ = false;
  auto batch = std::move(deferred_);
  deferred_.clear();
  // Two passes: every object gets its state before any start notice runs, so OnStartClient can
  // follow a reference to another object of the batch and find its values set.
  for (DeferredSpawn& d : batch) {
    NetworkIdentity* id = d.identity.Get();
    if (!id) continue;
    Reader sr(d.state);
    if (!ReadAndApplyState(*id, sr, false)) {
      LogDropped(&LayerCounters::malformed, "Spawn state of " + std::to_string(id->netId_) + ": " + sr.Error());
      DropSpawned(*id);
    }
  }
  for (DeferredSpawn& d : batch) {
    if (NetworkIdentity* id = d.identity.Get()) StartOnClient(*id, (d.flags & kFlagLocalPlayer) != 0);
  }
}

// May run more than once for an object, as a repeated spawn leads here too; startedClient_ keeps
// OnStartClient to a single run.
void NetworkSystem::StartOnClient(NetworkIdentity& id, bool localPlayer) {
  // The object is made active before its notices run, since a copy or scene object may be inactive
  // until then.
  if (!id.gameObject().activeSelf()) id.gameObject().SetActive(true);
  if (!id.startedClient_) {
    id.startedClient_ = true;
    for (NetworkBehaviour* b : id.Behaviours()) {
      if (b) Guard(log(), "OnStartClient", *b, [b] { b->OnStartClient(); });
    }
  }
  // OnStartClient may have destroyed the object.
  if (localPlayer && id.IsAlive()) SetLocalPlayer(id);
}

void NetworkSystem::ClientHandleDestroy(Reader& r) {
  uint32_t netId = ReadVarUInt(r);
  if (!r.Finish()) return LogDropped(&LayerCounters::malformed, "Destroy: " + r.Error());
  NetworkIdentity* id = FindIdentity(netId);
  if (!id) {
    // Usually benign: this device destroyed its copy itself first.
    log().Debug("network: Destroy of " + std::to_string(netId) + ", which is not here");
    return;
  }
  // The stop notices run while the object is still registered, so netId() and lookups by id keep
  // working inside them.
  for (NetworkBehaviour* b : id->Behaviours()) {
    if (b) Guard(log(), "OnStopClient", *b, [b] { b->OnStopClient(); });
  }
  if (localPlayer_.Get() == id) localPlayer_.Reset();
  Forget(netId);
  id->netId_ = 0;
  // Detached before the destruction, so OnDestroy does not repeat this work through
  // OnIdentityDestroyed.
  id->system_ = nullptr;
  rt_.Destroy(&id->gameObject());
}

void NetworkSystem::ClientHandleOwner(Reader& r) {
  uint32_t netId = ReadVarUInt(r);
  uint8_t flags = r.ReadU8();
  if (!r.Finish()) return LogDropped(&LayerCounters::malformed, "Owner: " + r.Error());
  NetworkIdentity* id = FindIdentity(netId);
  if (!id) return LogDropped(&LayerCounters::unknownNetIds, "Owner of " + std::to_string(netId) + ": not spawned here");
  // Ownership is updated before the local player notice, so hasAuthority() already gives the new
  // answer inside it.
  id->ownedHere_ = (flags & kFlagOwned) != 0;
  if (flags & kFlagLocalPlayer) {
    SetLocalPlayer(*id);
  } else if (id->isLocalPlayer_) {
    // The message no longer names this object as the local player, so the mark is taken away; no
    // notice runs for that.
    id->isLocalPlayer_ = false;
    if (localPlayer_.Get() == id) localPlayer_.Reset();
  }
}

void NetworkSystem::ClientHandleSync(Reader& r, std::span<const uint8_t> body) {
  uint32_t netId = ReadVarUInt(r);
  if (r.Failed()) return LogDropped(&LayerCounters::malformed, "Sync: " + r.Error());
  NetworkIdentity* id = FindIdentity(netId);
  if (!id) return LogDropped(&LayerCounters::unknownNetIds, "Sync of " + std::to_string(netId) + ": not spawned here");
  Reader sr(body.subspan(r.Offset()));
  // Unlike a spawn, a later change runs the change hooks. A message that does not read back leaves
  // all values as they were.
  if (!ReadAndApplyState(*id, sr, true)) {
    LogDropped(&LayerCounters::malformed, "Sync of " + std::to_string(netId) + ": " + sr.Error());
  }
}

}  // namespace eng::net
