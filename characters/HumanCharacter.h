#pragma once
// Human-shaped bodies: players and zombies. Adds the health bar over an enemy, the player's bought
// maximum health, the animation parameters of a human rig, the pause on attacks after a revive, and
// what a human's death and respawn do to the score board, the save store and the inventory.
#include <cstdint>

#include "characters/CharacterSystem.h"
#include "engine/runtime/Routine.h"

namespace game {

class EnemyHealthBar;
class SurvivalNeeds;

class HumanCharacter : public CharacterSystem {
 public:
  VK_COMPONENT(HumanCharacter)
  // How long attacks stay dropped after a revive.
  static constexpr float kReviveGraceSeconds = 5.0f;

  SurvivalNeeds* Vida = nullptr;             // the body's needs, found before the first frame
  eng::Ref<CharacterSystem> Personagem;      // whose health the bar shows (itself unless set)
  EnemyHealthBar* BarraVida = nullptr;       // found among the body's nodes before the first frame
  int VidaMaximaInimigo = 100;
  bool Inimigo = false;

  // Message from the inventory: the equipment in the hands changed its pose kind.
  void OnEquipChanged(int type);
  // Started by the revive video: no attacks from this device for a few seconds.
  void Invulneravel();

  void PlayMoveAnimation(float magnitude) override;
  void PlayAttackAnimation(bool attacking, int attacktype) override;
  void SetEnable(bool enable) override;
  void OnKilled(int32_t killer, int32_t me, const std::string& killtype) override;
  void OnThisThingDead() override;
  void OnRespawn() override;

  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    CharacterSystem::Describe(t);
    t.Field("Personagem", &HumanCharacter::Personagem);
    t.Field("VidaMaximaInimigo", &HumanCharacter::VidaMaximaInimigo);
    t.Field("Inimigo", &HumanCharacter::Inimigo);
    t.Method("OnEquipChanged", &HumanCharacter::OnEquipChanged);
    t.Method("Invulneravel", &HumanCharacter::Invulneravel);
  }

 private:
  eng::Ref<eng::Component> barComponent;  // tells when the bar found at start is gone
};

// Sets the human rig's attack parameters: the "Shoot" trigger when attacking, "Shoot_Type" always.
void PlayHumanAttack(eng::Animator* animator, bool attacking, int attacktype);

}  // namespace game
