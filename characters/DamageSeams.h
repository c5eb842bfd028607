#pragma once
// What the damage model asks of the parts of the game built on top of it. Each is a small interface a
// later component implements next to its own base class; the damage model looks for it when it needs
// it and skips that step when nothing implements it, so a world without a spectator camera, a player
// list or a crosshair still dies and respawns correctly.
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

namespace eng {
class GameObject;
}

namespace game {

// The scene's spectator camera: follows a dead body whose DamageManager has spectreThis set.
class SpectatorTarget {
 public:
  virtual ~SpectatorTarget() = default;
  virtual void LookingAtObject(eng::GameObject& target) = 0;
};

// The shared player list: a networked body that goes away takes its entry with it (host only).
class PlayerRoster {
 public:
  virtual ~PlayerRoster() = default;
  virtual void RemovePlayer(int netId) = 0;
};

// The player manager's spawn points, where the local player's body goes on respawn.
class SpawnPointSource {
 public:
  virtual ~SpawnPointSource() = default;
  virtual glm::vec3 FindASpawnPoint(int spawner) = 0;
  // Every place a respawn may put a body (empty: the source cannot say).
  virtual std::vector<glm::vec3> SpawnPoints() { return {}; }
  // Seconds a dead player waits before it may come back.
  virtual float RespawnDelaySeconds() const = 0;
};

// Loot a piece of furniture leaves when it breaks; sits on the damageable object itself (host only).
class DeathLoot {
 public:
  virtual ~DeathLoot() = default;
  virtual void DropLoot() = 0;
};

// The crosshair of a first-person view: shows a hit marker when the local player's hit lands.
class HitMarkerDisplay {
 public:
  virtual ~HitMarkerDisplay() = default;
  virtual void Hit() = 0;
};

}  // namespace game

namespace game {

// A match mode that hands out teams: a dead body may come back in a team it allows.
class TeamChoice {
 public:
  virtual ~TeamChoice() = default;
  virtual bool MayChooseTeam(uint8_t team) const = 0;
};

}  // namespace game
