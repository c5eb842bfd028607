#pragma once
// Keeps up to MaxObject enemies alive around itself, one every TimeSpawn seconds, spread over its
// horizontal scale, while a player is inside its ring: far enough not to see them appear (120),
// near enough to meet them (220). The host spawns them for everyone; clients do nothing here.
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class EnemySpawner : public eng::Behaviour {
 public:
  VK_COMPONENT(EnemySpawner)
  static constexpr float kRingInner = 120.0f;
  static constexpr float kRingOuter = 220.0f;
  static constexpr float kGroundSearch = 1000.0f;

  std::vector<eng::Template> Objectman;
  float TimeSpawn = 3.0f;
  int MaxObject = 10;
  std::string PlayerTag = "Player";
  bool PlayerEnter = true;
  int indexSpawn = 0;
  std::vector<eng::Ref<eng::GameObject>> spawnList;
  bool OnActive = false;
  int ObjectsNumber = 0;

  // The first point straight below `position` within kGroundSearch, or `position` itself.
  glm::vec3 DetectGround(const glm::vec3& position) const;

  void Awake() override;
  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("Objectman", &EnemySpawner::Objectman);
    t.Field("TimeSpawn", &EnemySpawner::TimeSpawn);
    t.Field("MaxObject", &EnemySpawner::MaxObject);
    t.Field("PlayerTag", &EnemySpawner::PlayerTag);
    t.Field("PlayerEnter", &EnemySpawner::PlayerEnter);
  }

 private:
  bool PlayerInRing() const;
  eng::GameObject* SpawnAt(const eng::Template& prefab, const glm::vec3& position);
  double timetemp = 0.0;
};

}  // namespace game
