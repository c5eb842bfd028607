#pragma once
// Which kind of equipment an item is, and which kind of attachment point it goes to.
#include <cstdint>

#include "engine/scene/FieldCodec.h"

namespace game {

enum class EquipType : int32_t {
  None = 0,
  PrimaryUse = 1,
  Head = 2,
  Armor = 3,
  BackPack = 4,
  Foot = 5,
  FPSItemView = 6,
  PrimaryGun = 7,
  SecondaryGun = 8,
  MeleeWeapon = 9,
  Grenade = 10,
  Use = 11,
};

}  // namespace game

VK_ENUM_NAMES(game::EquipType, "None", "PrimaryUse", "Head", "Armor", "BackPack", "Foot", "FPSItemView",
              "PrimaryGun", "SecondaryGun", "MeleeWeapon", "Grenade", "Use")
