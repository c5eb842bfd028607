#pragma once
// What the character system asks of the parts of the game built on top of it. Each is a small
// interface a later component implements next to its own base class; the character looks for it on
// its own object (or in the loaded scenes) when it needs it and skips that step when nothing
// implements it, so a body without rays, needs, a score board or a chat log still walks, synchronises
// and picks things up.
#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

namespace eng {
class GameObject;
}

namespace game {

class CharacterSystem;

// The ray and overlap queries of a character (its damage-ray component): what lies in front of it.
class CharacterRays {
 public:
  virtual ~CharacterRays() = default;
  // One shot of `num` pellets: "OnHit" to what they meet; true when anything was hit.
  virtual bool ShootRay(const glm::vec3& origin, const glm::vec3& direction, uint8_t num, uint8_t spread, uint8_t seed,
                        uint8_t damage, float size, uint8_t hitmax, int32_t id, uint8_t team, uint8_t Defesa) = 0;
  // A blow at what lies within `size` and in front; the test form sends nothing.
  virtual bool Overlap(const glm::vec3& origin, const glm::vec3& forward, uint8_t damage, float size, float dot,
                       int32_t id, uint8_t team) = 0;
  virtual bool OverlapTest(const glm::vec3& origin, const glm::vec3& forward, uint8_t damage, float size, float dot,
                           int32_t id, uint8_t team) = 0;
  // Host: sends "Pickup" to everything within `reach` along the ray.
  virtual void ActiveRay(const glm::vec3& origin, const glm::vec3& direction, float reach) = 0;
  // The local player's own copy of the same ray ("PickupLocal").
  virtual void ActiveLocalRay(const glm::vec3& origin, const glm::vec3& direction, float reach) = 0;
  // Asks what is in front for its information ("GetInfo").
  virtual void CheckingRay(const glm::vec3& origin, const glm::vec3& direction) = 0;
  // Talks to the first person in front ("Dialog").
  virtual void ActiveNPCLocal(const glm::vec3& origin, const glm::vec3& direction, float reach) = 0;
};

// A storage object (box, backpack) the host opened for a character; it opens on the owner's device.
class StockHolder {
 public:
  virtual ~StockHolder() = default;
  virtual void PickUpStock(CharacterSystem& character) = 0;
};

// The chat log of the shared networked object: every machine adds the lines it receives.
class ChatLines {
 public:
  virtual ~ChatLines() = default;
  virtual void AddChatLine(const std::string& text) = 0;
};

// The score manager of the match: kills, deaths and the kill feed (host and clients alike).
class ScoreBoard {
 public:
  virtual ~ScoreBoard() = default;
  virtual void AddKillText(int32_t killer, int32_t victim, const std::string& killtype) = 0;
  virtual void AddDead(int count, int32_t netId) = 0;
  virtual void AddScore(int count, int32_t netId) = 0;
};

// The save store's side of a body: a dead character's saved record is deleted.
class CharacterSaveRecord {
 public:
  virtual ~CharacterSaveRecord() = default;
  virtual void RemoveCharacterData(CharacterSystem& character) = 0;
};

// Loot a dead character leaves: what it carried (every machine asks; the dropper decides where it
// runs) and, on the host only, a fixed drop after death.
class CarriedItemDrop {
 public:
  virtual ~CarriedItemDrop() = default;
  virtual void DropItem() = 0;
};
class DropAfterDeath {
 public:
  virtual ~DropAfterDeath() = default;
  virtual void DropItem() = 0;
};

// The survival needs of a living body: the bought maximum-health bonus raises its hit points.
class SurvivalNeeds {
 public:
  virtual ~SurvivalNeeds() = default;
  // Owner: asks the host to add `amount` hit points (the needs' health command).
  virtual void HealthUpdate(uint8_t amount) = 0;
};

// The health bar above an enemy.
class EnemyHealthBar {
 public:
  virtual ~EnemyHealthBar() = default;
  virtual void UpdateBarra(uint8_t hp, uint8_t hpmax) = 0;
};

// Parts of the local player's control (first-person view, input and controller) that go off with
// the body when it dies and come back when it respawns.
class PlayerControlPart {
 public:
  virtual ~PlayerControlPart() = default;
  virtual void SetControlEnabled(bool enable) = 0;
};

// The seat a body may be in: a dead or hidden body leaves its vehicle.
class VehicleSeat {
 public:
  virtual ~VehicleSeat() = default;
  virtual void NoVehicle() = 0;
};

}  // namespace game

namespace game {

// A backpack lying in the world: the inventory text of what it holds.
class BackpackContents {
 public:
  virtual ~BackpackContents() = default;
  virtual std::string ContentsText() const = 0;
};

}  // namespace game
