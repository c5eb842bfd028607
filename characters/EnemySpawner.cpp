/*
 * Registers its templates on every device, then lets the device that decides AI create one object
 * at a time near the spawner. Each Update passes a chain of gates: authority, a player in the
 * ring, a count below the limit and enough time passed; only then is a point picked, dropped to
 * the ground and filled. The template for the next spawn is drawn ahead, in Start and after each
 * attempt.
 */
#include "characters/EnemySpawner.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "characters/AIAuthority.h"
#include "core/Quarnel.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/runtime/Runtime.h"
#include "network/GameNetwork.h"

namespace game {

void EnemySpawner::Awake() {
  // Every device loads the spawner with its scene, so each knows the templates the host will create.
  if (auto* net = runtime().GetModule<eng::net::NetworkSystem>()) {
    for (const eng::Template& prefab : Objectman) {
      if (prefab) net->RegisterSpawnable(prefab);
    }
  }
}

void EnemySpawner::Start() {
  indexSpawn = Objectman.empty() ? 0 : runtime().random().Range(0, static_cast<int>(Objectman.size()));
  timetemp = runtime().time().time;
}

glm::vec3 EnemySpawner::DetectGround(const glm::vec3& position) const {
  auto* physics = runtime().GetModule<eng::PhysicsWorld>();
  eng::RaycastHit hit;
  if (physics && physics->Raycast(position, glm::vec3(0.0f, -1.0f, 0.0f), &hit, kGroundSearch)) return hit.point;
  return position;
}

// A player in the ring switches the spawner on; one nearer than the ring keeps it off, so nobody
// watches enemies appear from nothing.
bool EnemySpawner::PlayerInRing() const {
  // Every player must be looked at before the answer is yes: with one at 150 and another at 100,
  // the nearer one still keeps the spawner off.
  bool inRing = false;
  const glm::vec3 here = transform().position();
  for (eng::GameObject* player : runtime().FindGameObjectsWithTag(PlayerTag)) {
    const float d = glm::distance(player->transform().position(), here);
    if (d < kRingInner) return false;
    if (d <= kRingOuter) inRing = true;
  }
  return inRing;
}

eng::GameObject* EnemySpawner::SpawnAt(const eng::Template& prefab, const glm::vec3& position) {
  const glm::quat identity(1.0f, 0.0f, 0.0f, 0.0f);
  auto* net = runtime().GetModule<eng::net::NetworkSystem>();
  if (net && net->active()) {
    if (GameNetwork* manager = FindAndKeep<GameNetwork>(runtime(), Quarnel(runtime()).gameNetwork)) {
      return manager->RequestSpawnObject(prefab, position, identity);
    }
  }
  eng::GameObject* made = runtime().Instantiate(prefab, position, identity);
  if (made && net && net->active()) net->Spawn(*made);  // a match without the game's network manager
  return made;
}

void EnemySpawner::Update() {
  OnActive = false;
  if (!DecidesAI(*this)) return;
  OnActive = PlayerEnter ? PlayerInRing() : true;
  if (!OnActive) return;

  // References to objects that are gone are dropped before counting, so each loss frees a place
  // under MaxObject.
  spawnList.erase(std::remove_if(spawnList.begin(), spawnList.end(), [](const auto& r) { return !r.Get(); }),
                  spawnList.end());
  ObjectsNumber = static_cast<int>(spawnList.size());
  // Without templates there is nothing to spawn.
  if (indexSpawn < 0 || indexSpawn >= static_cast<int>(Objectman.size())) return;
  const eng::Template& prefab = Objectman[indexSpawn];
  const double now = runtime().time().time;
  if (!prefab || ObjectsNumber >= MaxObject || now - timetemp <= TimeSpawn) return;
  // The clock restarts before the spawn is tried, so an attempt that yields nothing also waits the
  // full interval.
  timetemp = now;

  eng::Random& random = runtime().random();
  const glm::vec3 scale = transform().localScale();
  // Half the scale in whole units: a scale of 5 gives 2, so offsets stay within 2 of the centre,
  // and a scale below 2 gives no spread.
  const int hx = static_cast<int>(std::floor(std::abs(scale.x) / 2.0f));
  const int hz = static_cast<int>(std::floor(std::abs(scale.z) / 2.0f));
  glm::vec3 position = transform().position() + glm::vec3(random.Range(-hx, hx), 0.0f, random.Range(-hz, hz));
  // The search starts one unit higher, so ground level with the spawner is still below the ray's
  // start.
  position = DetectGround(position + glm::vec3(0.0f, 1.0f, 0.0f));
  if (eng::GameObject* made = SpawnAt(prefab, position)) spawnList.emplace_back(made);
  indexSpawn = random.Range(0, static_cast<int>(Objectman.size()));
}

}  // namespace game
