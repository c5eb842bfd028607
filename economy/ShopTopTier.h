#pragma once
// The best stats a skin of the shops sells. A host holds every player's bought upgrades to these,
// so a device that writes its own store gains no more than the top skin gives.
namespace game {

inline constexpr int kTopTierVida = 200;            // maximum hit points
inline constexpr float kTopTierVelocidade = 3.0f;   // walking speed, metres per second
inline constexpr int kTopTierDamage = 20;           // damage bonus of every shot

}  // namespace game
