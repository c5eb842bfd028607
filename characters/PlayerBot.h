#pragma once
// A player that plays by itself: each frame it looks at the world around its own body and sets the
// device's input as a player's keyboard and mouse would (walk and look axes, "Fire1", "Interact",
// "Reload", "Sprint"), so everything it does goes through the same controls, commands and host
// checks as a person's play. It wanders, walks up to items and takes them, eats when hungry or
// thirsty, shoots the zombies and animals that come near, dies, and plays on after the respawn.
//
//   game::PlayerBot bot(seed);
//   while (running) { bot.Think(rt); rt.Step(dt); }
//
// Given the same seed and the same world it makes the same choices.
#include <cstdint>
#include <cstddef>
#include <memory>
#include <set>

#include <glm/vec3.hpp>

#include "engine/runtime/Runtime.h"

namespace game {

class CharacterSystem;
class FPSController;
struct ItemCollector;

class PlayerBot {
 public:
  enum class Goal { Wander, Loot, Eat, Fight, Dead };
  struct Counts {
    int pickups = 0;   // items that went from the world into the inventory
    int shots = 0;     // presses of "Fire1" at an enemy
    int meals = 0;     // food or drink used up
    int deaths = 0;
    int respawns = 0;  // a living body again after a death
    int wanders = 0;   // new headings chosen
  };
  // How far the bot looks for things to take and enemies to shoot, and below which need it eats.
  static constexpr float kLootRange = 30.0f;
  static constexpr float kFightRange = 35.0f;
  static constexpr int kEatBelow = 60;
  static constexpr float kCloseEnemy = 6.0f;  // nearer than this, eating waits...
  static constexpr int kStarving = 25;        // ...unless a need is below this

  explicit PlayerBot(uint64_t seed);

  // Reads the world and sets this frame's input; call before the device steps.
  void Think(eng::Runtime& rt);

  Goal goal() const { return goal_; }
  const Counts& counts() const { return counts_; }
  uint64_t seed() const { return seed_; }

 private:
  uint64_t NextRandom();
  float RandomRange(float lo, float hi);
  void Release(eng::Runtime& rt);
  // Turns the view toward `target` through the look axes; true when it points there.
  bool LookAt(eng::Runtime& rt, FPSController& fps, const glm::vec3& target, float toleranceDegrees);
  bool EnemyWithin(eng::Runtime& rt, const CharacterSystem& body, float range) const;
  bool FightNearest(eng::Runtime& rt, FPSController& fps, CharacterSystem& body);
  bool EatWhenNeeded(eng::Runtime& rt, CharacterSystem& body);
  bool LootNearest(eng::Runtime& rt, FPSController& fps, CharacterSystem& body);
  void Wander(eng::Runtime& rt, FPSController& fps, CharacterSystem& body);
  void Walk(eng::Runtime& rt, float forward, bool sprint);
  void PressOnce(eng::Runtime& rt, const char* button);

  uint64_t seed_;
  uint64_t state_;
  Goal goal_ = Goal::Wander;
  Counts counts_;
  int frame_ = 0;
  bool wasAlive_ = false;
  bool seenDeath_ = false;
  // Wandering.
  float heading_ = 0.0f;
  int headingUntil_ = 0;
  glm::vec3 lastPlace_{0.0f};
  int lastPlaceFrame_ = 0;
  // Looting: the item walked to, how long it has been tried, items given up on.
  uintptr_t lootItem_ = 0;  // the item's address: only compared, never followed
  int lootSince_ = 0;
  int lastInventoryCount_ = -1;
  std::set<uintptr_t> givenUp_;
  // Eating and shooting press their buttons every few frames, as a finger does.
  int nextPress_ = 0;
  glm::vec3 aimError_{0.0f};  // a hand is never quite steady
  int eatTries_ = 0;
  int eatSlot_ = 0;
  int lastEatFrame_ = -100000;
  int lastNeeds_ = 0;
  std::weak_ptr<ItemCollector> weaponSlot_;  // the slot that last put a weapon in the hands
  int weaponTries_ = 0;
};

}  // namespace game
