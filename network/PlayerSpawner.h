#pragma once
// A spawn point. The player manager places new and respawned characters at its position, preferring
// the point whose Index was asked for; SpawnPoint() offers a spot anywhere on its footprint instead.
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Types.h"

namespace game {

class PlayerSpawner : public eng::Behaviour {
 public:
  VK_COMPONENT(PlayerSpawner)
  // Half a footprint larger than this is taken as this many units; a scale that big is a typo.
  static constexpr int kMaxHalfExtent = 100000;
  static constexpr float kGroundProbe = 1000.0f;

  glm::vec3 Offset{0.0f, 1.0f, 0.0f};  // lifts the spot off the ground it was dropped on
  int Index = -1;                      // the number by which this point is requested; -1: none

  // A whole-unit spot on the footprint (x and z scale), dropped onto the ground below it.
  glm::vec3 SpawnPoint();

  static void Describe(auto& t) {
    t.Field("Offset", &PlayerSpawner::Offset);
    t.Field("Index", &PlayerSpawner::Index);
  }
};

}  // namespace game
