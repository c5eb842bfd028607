#pragma once
// What a character's attacks ask of the held items built on top of them. The first-person views of
// guns and throwables implement these next to their own base class; a catalogue item whose view
// implements neither simply cannot shoot or be thrown, and the attack stops there.
#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/scene/FieldCodec.h"

namespace game {

// The numbers of one shot of a gun, as its weapon template sets them.
struct WeaponShotValues {
  uint8_t BulletNum = 1;     // pellets per shot
  uint8_t Spread = 0;        // pellet scatter, in thousandths of the aim direction per unit
  uint8_t Damage = 0;
  float Distance = 0.0f;     // reach of each pellet
  uint8_t MaxPenetrate = 1;  // colliders one pellet may pass through, the last one included
};

// A gun's first-person view: what one shot of it casts.
class RayWeapon {
 public:
  virtual ~RayWeapon() = default;
  virtual WeaponShotValues ShotValues() const = 0;
};

// A throwable's first-person view: the networked object the host makes when it is thrown.
class ThrowableItem {
 public:
  virtual ~ThrowableItem() = default;
  virtual eng::Template ThrownObject() const = 0;
  // The strongest push the throw gives (an impulse); the host cuts a client's request to it.
  virtual float MaxThrowForce() const { return kDefaultMaxThrowForce; }
  static constexpr float kDefaultMaxThrowForce = 20.0f;
};

// The third-person equipment of a body: shows another machine's shot or blow on the held item
// (muzzle flash, tracers, swing). Sits on the body next to its inventory.
class ThirdPersonAction {
 public:
  virtual ~ThirdPersonAction() = default;
  virtual void EquipmentOnAction(const glm::vec3& direction, uint8_t num, uint8_t spread, uint8_t seed) = 0;
};

}  // namespace game
