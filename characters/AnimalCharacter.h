#pragma once
// The body of an animal: it bites with a melee sweep in front of it, stands still while the bite
// plays, and shows a health bar like an enemy human.
#include "characters/CharacterSystem.h"

namespace game {

class EnemyHealthBar;

class AnimalCharacter : public CharacterSystem {
 public:
  VK_COMPONENT(AnimalCharacter)

  float DamageDirection = 0.5f;  // least dot product of the bite with the scaled forward
  float Force = 70.0f;           // length of the bite's forward vector
  float StandAttackDuration = 0.5f;
  double timeTmp = 0.0;
  eng::Ref<CharacterSystem> Personagem;
  EnemyHealthBar* BarraVida = nullptr;
  int VidaMaximaInimigo = 100;

  // Called by the bite animation's event.
  void DoAttack();
  void Leap() {}
  void AfterAttack() {}

  void PlayAttackAnimation(bool attacking, int attacktype) override;
  void PlayMoveAnimation(float magnitude) override;
  void SetEnable(bool enable) override;
  void OnKilled(int32_t killer, int32_t me, const std::string& killtype) override;
  void OnThisThingDead() override;

  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    CharacterSystem::Describe(t);
    t.Field("DamageDirection", &AnimalCharacter::DamageDirection);
    t.Field("Force", &AnimalCharacter::Force);
    t.Field("StandAttackDuration", &AnimalCharacter::StandAttackDuration);
    t.Field("Personagem", &AnimalCharacter::Personagem);
    t.Field("VidaMaximaInimigo", &AnimalCharacter::VidaMaximaInimigo);
    t.Method("DoAttack", &AnimalCharacter::DoAttack);
    t.Method("Leap", &AnimalCharacter::Leap);
    t.Method("AfterAttack", &AnimalCharacter::AfterAttack);
  }

 private:
  eng::Ref<eng::Component> barComponent;
};

}  // namespace game
