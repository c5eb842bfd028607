/*
 * Loads upgrade values from the device store and, as a separate step, caps them at the shop
 * limits.
 */
#include "characters/BodyUpgrades.h"

#include <algorithm>
#include <cmath>

#include "economy/ShopTopTier.h"
#include "engine/store/KeyValueStore.h"

namespace game {

BodyUpgrades ReadDeviceUpgrades(const eng::KeyValueStore& store) {
  BodyUpgrades out;
  // A stored 300 becomes 255 and a stored 0 becomes 1.
  if (store.HasKey("Vida")) out.Vida = std::clamp(store.GetInt("Vida", BodyUpgrades::kDefaultVida), 1, 255);
  if (store.HasKey("Velocidade")) out.Velocidade = store.GetFloat("Velocidade", out.Velocidade);
  if (store.HasKey("Damage")) out.Damage = store.GetInt("Damage", 0);
  return out;
}

bool HoldToTopTier(BodyUpgrades& u) {
  const BodyUpgrades before = u;
  u.Vida = std::clamp(u.Vida, 1, kTopTierVida);
  // Must come before the cap: std::min would let NaN through, and -1 leaves the presets their own
  // speed.
  if (!std::isfinite(u.Velocidade)) u.Velocidade = -1.0f;
  u.Velocidade = std::min(u.Velocidade, kTopTierVelocidade);
  u.Damage = std::min(u.Damage, kTopTierDamage);
  return u.Vida != before.Vida || u.Velocidade != before.Velocidade || u.Damage != before.Damage ||
         !std::isfinite(before.Velocidade);
}

}  // namespace game
