#pragma once
// One hit: where it landed, which way it pushed, how hard, and who made it. Travels with the "OnHit"
// message to whatever was hit, and over the network as a call argument.
#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/net/Message.h"

namespace game {

struct DamagePackage {
  glm::vec3 Position{0.0f};   // world point of the hit
  glm::vec3 Direction{0.0f};  // also the push given to the dead body
  glm::vec3 Normal{0.0f};     // surface normal at the hit point, orients the hit effect
  uint8_t Damage = 0;
  int32_t ID = -1;            // NetID of the attacker
  uint8_t Team = 0;           // attacker's team; 0 = none
  uint8_t DamageType = 0;

  // Written and read in field order. A non-finite vector fails the reader, so it never reaches a body.
  void Write(eng::net::Writer& w) const;
  void Read(eng::net::Reader& r);

  static void Describe(auto& t) {
    t.Field("Position", &DamagePackage::Position);
    t.Field("Direction", &DamagePackage::Direction);
    t.Field("Normal", &DamagePackage::Normal);
    t.Field("Damage", &DamagePackage::Damage);
    t.Field("ID", &DamagePackage::ID);
    t.Field("Team", &DamagePackage::Team);
    t.Field("DamageType", &DamagePackage::DamageType);
  }
};

}  // namespace game
