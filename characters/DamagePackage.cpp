/*
 * Packs a hit into a network message and unpacks it; no field is named in the stream, so both
 * functions must change together.
 */
#include "characters/DamagePackage.h"

namespace game {

void DamagePackage::Write(eng::net::Writer& w) const {
  w.WriteVec3(Position);
  w.WriteVec3(Direction);
  w.WriteVec3(Normal);
  w.WriteU8(Damage);
  w.WriteI32(ID);
  w.WriteU8(Team);
  w.WriteU8(DamageType);
}

void DamagePackage::Read(eng::net::Reader& r) {
  Position = r.ReadVec3<glm::vec3>();
  Direction = r.ReadVec3<glm::vec3>();
  Normal = r.ReadVec3<glm::vec3>();
  Damage = r.ReadU8();
  ID = r.ReadI32();
  Team = r.ReadU8();
  DamageType = r.ReadU8();
}

}  // namespace game
