#include "characters/Explosion.h"

#include <cmath>

#include "characters/DamagePackage.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/Runtime.h"

namespace game {

namespace {

void Push(eng::Rigidbody* body, float force, const glm::vec3& centre, float radius) {
  if (body) body->AddExplosionForce(force, centre, radius, Explosion::kUpwardsModifier);
}

}  // namespace

void Explosion::Start() {
  Explode();
  // The host's destruction of a networked explosion reaches every client.
  if (isServer() || netId() == 0) runtime().Destroy(&gameObject(), Duration);
}

void Explosion::Explode() {
  auto* world = runtime().GetModule<eng::PhysicsWorld>();
  if (!world) return;
  if (!std::isfinite(Radius) || Radius <= 0.0f || !std::isfinite(Force)) {
    runtime().log().Error("Explosion on \"" + gameObject().name + "\": Radius and Force must be finite, Radius above 0");
    return;
  }
  const glm::vec3 centre = transform().position();
  DamagePackage pack;
  pack.Damage = Damage;
  pack.ID = OwnerID.Get();
  pack.Team = IgnoreTeam ? OwnerTeam.Get() : uint8_t{0};
  pack.DamageType = 0;

  // Hits may destroy what they hit, so every target is held by reference while the rays run.
  std::vector<eng::Ref<eng::Collider>> targets;
  for (eng::Collider* c : world->OverlapSphere(centre, Radius)) targets.emplace_back(c);

  for (const eng::Ref<eng::Collider>& ref : targets) {
    eng::Collider* target = ref.Get();
    if (!target) continue;
    const glm::vec3 toTarget = target->transform().position() - centre;
    const float distance = glm::length(toTarget);
    if (distance < 1e-5f) {
      // A collider at the very centre leaves the ray no direction: it takes the blast straight up.
      pack.Position = centre;
      pack.Normal = glm::vec3(0, 1, 0);
      pack.Direction = glm::vec3(0, 1, 0) * Force;
      Push(target->attachedRigidbody(), Force, centre, Radius);
      target->gameObject().SendMessage("OnHit", pack);
      continue;
    }
    const glm::vec3 direction = toTarget / distance;
    pack.Direction = direction * Force;
    std::vector<eng::RaycastHit> hits = world->RaycastAll(centre, direction, distance + kRayOvershoot, eng::kAllLayers);
    eng::SortByDistance(hits);
    for (const eng::RaycastHit& hit : hits) {
      eng::Collider* struck = hit.collider.Get();
      if (!struck) continue;
      Push(hit.rigidbody.Get(), Force, centre, Radius);
      pack.Position = hit.point;
      pack.Normal = hit.normal;
      struck->gameObject().SendMessage("OnHit", pack);
    }
  }
}

}  // namespace game
