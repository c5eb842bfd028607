#pragma once
// On a collision volume of a car: what it runs into takes a "DirectDamage" hit by the car's speed
// (decided on the host). Team 3 is the cars' own, so what belongs to it is never hurt by one.
#include <cstdint>

#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class Car;
struct DamagePackage;

class CarDamage : public eng::Behaviour, public eng::ContactReceiver {
 public:
  VK_COMPONENT(CarDamage)
  static constexpr uint8_t kCarTeam = 3;
  eng::AudioClipAsset ClashSound;
  uint8_t ClashDamage = 5;  // per metre per second
  eng::Ref<Car> Root;
  float VelocityThreshold = 3.0f;

  // Speed times ClashDamage, held at 255 rather than wrapped.
  static uint8_t DamageAt(float speed, uint8_t clashDamage);
  // Whether the clash sound plays at this speed.
  bool Clashes(float speed) const { return speed > VelocityThreshold; }

  void OnTriggerEnter(eng::Collider& other) override;

  static void Describe(auto& t) {
    t.Field("ClashSound", &CarDamage::ClashSound);
    t.Field("ClashDamage", &CarDamage::ClashDamage);
    t.Field("Root", &CarDamage::Root);
    t.Field("VelocityThreshold", &CarDamage::VelocityThreshold);
  }
};

}  // namespace game
