#pragma once
// The registry through which every component reaches the managers of the loaded scene.
//
// There is one registry per device: it lives in the runtime's state, so a host and its clients can run
// side by side in one process. Entries are weak references, so an entry whose manager went away with
// its scene tests as empty; every user checks before use.
#include <string>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Ref.h"

namespace game {

class AIManager;
class GameNetwork;
class GameManager;
class CharacterManager;
class ItemManager;
class ItemCrafterManager;
class PlayerManager;
class PlayerSave;
class LevelManager;
class PlayerHUDCanvas;
class NetworkSyncObject;

// The kinds of game the menu can start. Values are stored and compared as integers.
enum class QuarnelGameType { Connect = 0, HostOnline = 1, HostLan = 2, Single = 3 };

struct QuarnelEntries {
  eng::Ref<AIManager> aiManager;
  eng::Ref<GameNetwork> gameNetwork;
  eng::Ref<GameManager> gameManager;
  eng::Ref<CharacterManager> characterManager;
  eng::Ref<ItemManager> itemManager;
  eng::Ref<ItemCrafterManager> itemCraftManager;
  eng::Ref<PlayerManager> playerManager;
  eng::Ref<PlayerSave> playerSave;
  eng::Ref<LevelManager> levelManager;
  eng::Ref<PlayerHUDCanvas> Hud;
  std::string GameKeyVersion;
  eng::Ref<NetworkSyncObject> NetworkGameplay;
};

// The registry of a device. Components pass their own runtime (`Quarnel(runtime())`); code without one
// uses the runtime that is stepping now.
inline QuarnelEntries& Quarnel(eng::Runtime& rt) { return rt.State<QuarnelEntries>(); }
inline QuarnelEntries& Quarnel() { return Quarnel(*eng::Runtime::Current()); }

// An entry that fills itself on demand: when it is empty, looks up the one component of its type in the
// loaded scenes and keeps it. It may still be empty afterwards, so the next call looks again.
template <class T>
T* FindAndKeep(eng::Runtime& rt, eng::Ref<T>& entry) {
  if (!entry) entry = rt.FindObjectOfType<T>();
  return entry.Get();
}

// The shared networked object of the game. A template so this header needs only the forward
// declaration; callers include the object's own header.
template <class T = NetworkSyncObject>
T* NetworkObject(eng::Runtime& rt) {
  return FindAndKeep<T>(rt, Quarnel(rt).NetworkGameplay);
}

}  // namespace game
