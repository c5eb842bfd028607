#pragma once
// An explosion: once, where it appears, it finds every collider within its radius, casts a ray to
// each, and pushes and hits everything along that ray, nearest first. Nothing blocks the rays, so a
// collider in front of several targets is hit once for each of them.
#include <cstdint>
#include <string>
#include <vector>

#include "characters/DamageBase.h"

namespace game {

class Explosion : public DamageBase {
 public:
  VK_COMPONENT(Explosion)
  // Bodies are thrown up as if the blast came from this far below its centre.
  static constexpr float kUpwardsModifier = 3.0f;
  // Rays run this far past each target's position, so they reach through its near face.
  static constexpr float kRayOvershoot = 0.2f;

  bool IgnoreTeam = false;
  float Duration = 3.0f;
  float Force = 100.0f;
  float Radius = 30.0f;
  uint8_t Damage = 100;
  std::vector<std::string> BlockerTag{"Scene"};  // kept for the scene data; the rays are not blocked

  // Pushes and hits everything in range; runs at Start.
  void Explode();
  void Start() override;

  static void Describe(auto& t) {
    DamageBase::Describe(t);
    t.Field("IgnoreTeam", &Explosion::IgnoreTeam);
    t.Field("Duration", &Explosion::Duration);
    t.Field("Force", &Explosion::Force);
    t.Field("Radius", &Explosion::Radius);
    t.Field("Damage", &Explosion::Damage);
    t.Field("BlockerTag", &Explosion::BlockerTag);
  }
};

}  // namespace game
