#pragma once
// What the player connector and the player manager ask of components that are not part of the build
// yet. Each is a small interface a later component implements next to its own base class; it is found
// with the engine's component look-up (which reaches interfaces) and the step that needs it is skipped
// while nothing implements it, so players still join, spawn, die and respawn without a save store, a
// player list or a death screen.
#include <string>

namespace game {

// The save store's side of a character body (on the body's object): restores and writes its record.
// `toServer` picks the host road instead of the device's own store.
class CharacterRecordKeeper {
 public:
  virtual ~CharacterRecordKeeper() = default;
  virtual void LoadCharacterData(bool toServer) = 0;
  virtual void SaveCharacterData(bool toServer) = 0;
};

// The shared player list (on the shared networked object): the host records who joined.
class PlayerInfoBoard {
 public:
  virtual ~PlayerInfoBoard() = default;
  virtual void UpdatePlayerInfo(int id, int dead, const std::string& username, const std::string& team,
                                const std::string& gamekey) = 0;
};

// The in-game display's panels by name; the player manager opens and closes the death screen.
class PanelSwitch {
 public:
  virtual ~PanelSwitch() = default;
  // Whether this set holds a panel of that name (a scene may have more than one set).
  virtual bool HasPanel(const std::string& name) const { return true; }
  virtual bool IsPanelOpen(const std::string& name) const = 0;
  virtual void OpenPanel(const std::string& name) = 0;
  virtual void ClosePanel(const std::string& name) = 0;
};

// The first-person control's pointer lock: look and fire input are live only while it is locked.
class PointerLock {
 public:
  virtual ~PointerLock() = default;
  virtual void SetPointerLocked(bool locked) = 0;
};

}  // namespace game
