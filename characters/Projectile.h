#pragma once
// A thrown object (a grenade): the host ends it after Duration for every machine; where it ends each
// machine makes Spawn (an explosion) credited to the thrower and the thrower's team.
// ProjectileMove is a tracer: it flies straight and goes after two seconds.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "characters/DamageBase.h"
#include "engine/scene/FieldCodec.h"

namespace game {

class Projectile : public DamageBase {
 public:
  VK_COMPONENT(Projectile)
  float Duration = 3.0f;
  eng::Template Spawn;
  double timeTemp = 0.0;
  bool isQuitting = false;

  void PositionUpdate(const glm::vec3& position, const glm::quat& rotation, int32_t id);

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static void Describe(auto& t) {
    DamageBase::Describe(t);
    t.Field("Duration", &Projectile::Duration);
    t.Field("Spawn", &Projectile::Spawn);
  }

 private:
  bool ended_ = false;
};

class ProjectileMove : public eng::Behaviour {
 public:
  VK_COMPONENT(ProjectileMove)
  static constexpr float kLifeSeconds = 2.0f;
  float Speed = 100.0f;

  void Start() override;
  void FixedUpdate() override;

  static void Describe(auto& t) { t.Field("Speed", &ProjectileMove::Speed); }
};

}  // namespace game
