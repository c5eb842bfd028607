/*
 * Picks a random whole-unit spot on the object's scaled footprint and probes straight down for
 * ground, returning the hit raised by Offset, or the unadjusted spot when nothing is hit.
 */
#include "network/PlayerSpawner.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/runtime/Runtime.h"

namespace game {

namespace {

// Half of a scale, truncated toward zero; a mirrored (negative) or broken scale still gives a footprint.
int HalfExtent(float scale) {
  if (!std::isfinite(scale)) return 0;
  // The cap comes before the cast, since converting a float outside int's range is undefined; a
  // scale of -5 gives 2.5 and then 2.
  const float half = std::min(std::abs(scale) / 2.0f, static_cast<float>(PlayerSpawner::kMaxHalfExtent));
  return static_cast<int>(half);
}

}  // namespace

glm::vec3 PlayerSpawner::SpawnPoint() {
  const glm::vec3 scale = transform().lossyScale();
  const int halfX = HalfExtent(scale.x);
  const int halfZ = HalfExtent(scale.z);
  eng::Random& random = runtime().random();
  const float x = static_cast<float>(random.Range(-halfX, halfX));
  const float z = static_cast<float>(random.Range(-halfZ, halfZ));
  const glm::vec3 point = transform().position() + transform().right() * x + transform().forward() * z;
  eng::PhysicsWorld* physics = runtime().GetModule<eng::PhysicsWorld>();
  eng::RaycastHit hit;
  if (physics && physics->Raycast(point, glm::vec3(0, -1, 0), &hit, kGroundProbe)) return hit.point + Offset;
  return point;
}

}  // namespace game
