/*
 * Derives a repeatable roll from the rock's position and activates one of two objects accordingly.
 */
#include "items/MinerioDrop.h"

#include <cmath>
#include <cstdint>

#include "engine/runtime/Random.h"
#include "engine/scene/GameObject.h"

namespace game {

void MinerioDrop::Start() {
  const glm::vec3 p = transform().position();
  uint32_t seed = 2166136261u;
  for (float v : {p.x, p.y, p.z}) {
    // Coordinates count in hundredths: 1.234 becomes 123, so tiny float differences rarely change
    // the seed.
    seed = (seed ^ static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 100.0f)))) * 16777619u;
  }
  eng::Random roll;
  roll.InitState(seed);
  const bool iron = IronWins(roll.Range(0, 99), ChanceIronPercent);
  if (Iron) Iron->SetActive(iron);
  if (Stone) Stone->SetActive(!iron);
}

}  // namespace game
