#pragma once
// A hit zone: one collider of a damageable object (a head, a torso, a car door). Rays, explosions,
// melee and bites send it "OnHit"; it scales the damage by its multiplier and the armour worn on its
// equipment slot, hands it to the object's DamageManager, and shows the hit.
#include <cstdint>

#include <glm/vec3.hpp>

#include "characters/DamageManager.h"
#include "characters/DamagePackage.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Types.h"
#include "items/ItemSticker.h"

namespace game {

// armour factor × multiplier × damage, truncated toward zero and held to 0..255 (a byte's low bits
// would turn 256 into a harmless 0, and armour above 1.0 into a large hit). Not-a-number gives 0.
uint8_t ScaledHitDamage(float armourFactor, float multiplier, uint8_t damage);

class HitMark : public eng::Behaviour {
 public:
  VK_COMPONENT(HitMark)
  static constexpr float kHitFxLifeSeconds = 3.0f;

  eng::Template HeadShot;
  eng::Ref<DamageManager> DamageManage;
  eng::Ref<ItemSticker> Armor;
  eng::Template HitFX;
  float DamageMult = 1.0f;
  bool Head = false;
  int HitboxPhysicLayer = 8;

  void OnHit(const DamagePackage& pack);
  // Feedback and effects only: client-side test rays.
  void OnHitTest(const DamagePackage& pack);
  void ParticleFX(const glm::vec3& position, const glm::vec3& normal);
  // 1.0, or 1.0 minus the Armor value of what is equipped on the slot.
  float ArmourFactor() const;

  void Awake() override;
  void Start() override;

  static void Describe(auto& t) {
    t.Field("HeadShot", &HitMark::HeadShot);
    t.Field("DamageManage", &HitMark::DamageManage);
    t.Field("Armor", &HitMark::Armor);
    t.Field("HitFX", &HitMark::HitFX);
    t.Field("DamageMult", &HitMark::DamageMult);
    t.Field("Head", &HitMark::Head);
    t.Field("HitboxPhysicLayer", &HitMark::HitboxPhysicLayer);
    t.Method("OnHit", &HitMark::OnHit);
    t.Method("OnHitTest", &HitMark::OnHitTest);
  }

 private:
  // Shows the local player's hit marker when the hit is its own.
  void HitFeedback(const DamagePackage& pack);
};

}  // namespace game
