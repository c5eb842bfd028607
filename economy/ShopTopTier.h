#pragma once
// The best upgrades the shops sell. A host caps what a joining player says it bought at these, so
// they move together with the shops' catalogue (a test keeps the shipped catalogue under them).
namespace game {

struct ShopTopTier {
  static constexpr int Dano = 10;               // skin damage rating; stored as "Damage" = Dano - 5
  static constexpr int Damage = Dano - 5;
  static constexpr float Velocidade = 3.0f;     // walking speed ("Velocidade")
  static constexpr int Vida = 200;              // maximum health ("Vida")
};

}  // namespace game
