/*
 * Turns a hit on one zone of a body into damage and effects. OnHit scales the damage by worn
 * armour and the zone's multiplier and passes it to the DamageManager on the root object, while
 * OnHitTest gives the same feedback and particles without damage. Start looks that manager up;
 * without one, a hit leaves only its effects.
 */
#include "characters/HitMark.h"

#include <cmath>

#include "characters/DamageManager.h"
#include "characters/DamageSeams.h"
#include "characters/FPSItemEquipment.h"
#include "core/GameManager.h"
#include "core/Quarnel.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/runtime/MathUtil.h"
#include "items/CharacterInventory.h"
#include "items/ItemEquipment.h"
#include "items/ItemSticker.h"

namespace game {

// Truncates, so 0.5 * 1.5 * 25 = 18.75 deals 18. The bounds are tested before the cast because an
// out-of-range float has no defined conversion to a byte.
uint8_t ScaledHitDamage(float armourFactor, float multiplier, uint8_t damage) {
  const float scaled = armourFactor * multiplier * static_cast<float>(damage);
  if (!(scaled > 0.0f)) return 0;  // also not-a-number
  if (scaled >= 255.0f) return 255;
  return static_cast<uint8_t>(std::trunc(scaled));
}

void HitMark::Awake() {
  if (HitboxPhysicLayer < 0 || HitboxPhysicLayer >= eng::kMaxLayers) {
    runtime().log().Error("HitMark on \"" + gameObject().name + "\": HitboxPhysicLayer " +
                          std::to_string(HitboxPhysicLayer) + " is not a layer (0..31); the layer is kept");
    return;
  }
  gameObject().layer = HitboxPhysicLayer;
}

void HitMark::Start() { DamageManage = transform().root().gameObject().GetComponent<DamageManager>(); }

// An Armor of 0.25 lets 75% through, and an empty slot lets everything through. Armor above 1
// makes the factor negative, which ScaledHitDamage turns into zero damage.
float HitMark::ArmourFactor() const {
  if (ItemSticker* slot = Armor.Get()) {
    if (ItemEquipment* worn = slot->GetEquipped()) return 1.0f - worn->Armor;
  }
  return 1.0f;
}

void HitMark::OnHit(const DamagePackage& pack) {
  if (Head && HeadShot) runtime().Instantiate(HeadShot, transform().position(), transform().rotation());
  if (DamageManager* target = DamageManage.Get()) {
    target->ApplyDamage(ScaledHitDamage(ArmourFactor(), DamageMult, pack.Damage), pack.Direction, pack.ID, pack.Team);
    HitFeedback(pack);
  }
  ParticleFX(pack.Position, pack.Normal);
}

void HitMark::OnHitTest(const DamagePackage& pack) {
  if (DamageManage) HitFeedback(pack);
  ParticleFX(pack.Position, pack.Normal);
}

void HitMark::HitFeedback(const DamagePackage& pack) {
  GameManager* manager = Quarnel(runtime()).gameManager.Get();
  // Only the machine whose player fired the shot goes on, so nobody else sees the hit marker.
  if (!manager || manager->PlayerNetID != pack.ID) return;
  for (CharacterInventory* inventory : runtime().FindObjectsOfType<CharacterInventory>()) {
    if (!inventory->isLocalPlayer()) continue;
    if (FPSItemEquipment* view = inventory->FPSEquipment.Get()) {
      if (auto* crosshair = view->gameObject().GetComponent<HitMarkerDisplay>()) crosshair->Hit();
    }
    return;
  }
}

void HitMark::ParticleFX(const glm::vec3& position, const glm::vec3& normal) {
  if (!HitFX) return;
  // A zero normal has no direction to face, so the effect then keeps the identity rotation. The
  // limit applies to the squared length.
  const bool hasNormal = glm::dot(normal, normal) > 1e-12f;
  const glm::quat facing = hasNormal ? eng::math::LookRotation(normal) : glm::quat(1, 0, 0, 0);
  if (eng::GameObject* fx = runtime().Instantiate(HitFX, position, facing)) runtime().Destroy(fx, kHitFxLifeSeconds);
}

}  // namespace game
