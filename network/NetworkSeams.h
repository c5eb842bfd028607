#pragma once
// What the network manager and its screens ask of components that are not part of the build yet.
//
// Each is an interface a later component implements next to its own base class; the network code
// finds it on the object (or in the loaded scenes) with the engine's component look-up, which
// reaches interfaces too. While nothing implements one, the call that needs it is skipped or
// refused with a log line.
#include <cstdint>
#include <string>

#include "core/Quarnel.h"

namespace eng {
class GameObject;
}

namespace game {

// The player manager: makes the character a connection asked for, at one of the spawn points.
// Returns none when it cannot (an unknown character kind, no spawn point).
class PlayerMaker {
 public:
  virtual ~PlayerMaker() = default;
  virtual eng::GameObject* InstantiatePlayer(int connectid, const std::string& userid, const std::string& usename,
                                             const std::string& characterkey, int characterindex, uint8_t team,
                                             int spawnpoint) = 0;
};

// A networked character body: takes the connection number of the player it belongs to (its
// synchronised NetID).
class NetIdHolder {
 public:
  virtual ~NetIdHolder() = default;
  virtual void SetNetID(int netId) = 0;
};

// A dropped backpack: fills its contents from an inventory text before it is spawned.
class BackpackFiller {
 public:
  virtual ~BackpackFiller() = default;
  virtual void SetDropItem(const std::string& backpackdata) = 0;
};

// The main menu: the kind of game it will start and its panels by name.
class MatchMenu {
 public:
  virtual ~MatchMenu() = default;
  virtual void SetStartKind(QuarnelGameType kind) = 0;
  virtual void OpenPanel(const std::string& name) = 0;
};

}  // namespace game
