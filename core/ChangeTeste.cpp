/*
 * On start, overwrites the referenced weapon's damage; an empty reference changes nothing.
 */
#include "core/ChangeTeste.h"

#include "characters/FPSWeaponEquipment.h"

namespace game {

void ChangeTeste::Start() {
  if (FPSWeaponEquipment* weapon = Mudar.Get()) weapon->Damage = kTestDamage;
}

}  // namespace game
