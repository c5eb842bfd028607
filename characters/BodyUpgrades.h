#pragma once
// A player's bought upgrades ("Vida", "Velocidade", "Damage" in its device's store). The joining
// device tells the host its own; the host holds them to the shops' top tier and puts them on that
// player's body, whose synchronised copy applies them on every machine.
#include <cstdint>

namespace eng {
class KeyValueStore;
}

namespace game {

struct BodyUpgrades {
  static constexpr int kDefaultVida = 100;
  int Vida = kDefaultVida;    // maximum hit points, 1-255
  float Velocidade = -1.0f;   // walking speed; below 0 the body state presets keep their own
  int Damage = 0;             // damage bonus of the body's shots
};

// What this device bought; a missing key leaves the default, "Vida" is held to 1-255.
BodyUpgrades ReadDeviceUpgrades(const eng::KeyValueStore& store);
// The same values inside what a shop sells; true when something had to be cut.
bool HoldToTopTier(BodyUpgrades& upgrades);

}  // namespace game
