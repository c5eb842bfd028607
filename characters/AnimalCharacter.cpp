/*
 * Drives an animal's health bar, bite and movement state on top of CharacterSystem.
 * PlayAttackAnimation zeroes the movement multiplier and stamps timeTmp, Update restores the
 * multiplier once StandAttackDuration has passed, and DoAttack strikes the blow when called.
 */
#include "characters/AnimalCharacter.h"

#include "characters/BodySwitch.h"
#include "characters/CharacterDeath.h"
#include "characters/CharacterMotor.h"
#include "characters/CharacterSeams.h"
#include "engine/anim/Animator.h"
#include "engine/physics/CharacterController.h"
#include "engine/runtime/Runtime.h"

namespace game {

void AnimalCharacter::Start() {
  DamageManager::Start();
  if (!Personagem) Personagem = this;
  HPmax = static_cast<uint8_t>(VidaMaximaInimigo);
  HP = HPmax;
  BarraVida = gameObject().GetComponentInChildren<EnemyHealthBar>(true);
  barComponent = dynamic_cast<eng::Component*>(BarraVida);
  timeTmp = runtime().time().time;
}

void AnimalCharacter::Update() {
  // The bar may show another body: Personagem's health is used when it is set, this body's own
  // otherwise.
  if (BarraVida && barComponent) {
    CharacterSystem* shown = Personagem.Get() ? Personagem.Get() : this;
    BarraVida->UpdateBarra(shown->HP.Get(), shown->HPmax);
  }
  // With the default 0.5, a bite at 10.0 s holds the animal until 10.5; another at 10.3 moves that
  // to 10.8.
  if (runtime().time().time - timeTmp >= StandAttackDuration) spdMovAtkMult = 1.0f;
  CharacterSystem::Update();
}

void AnimalCharacter::PlayAttackAnimation(bool attacking, int attacktype) {
  (void)attacking;
  (void)attacktype;
  if (animator) animator->SetTrigger("Attacking");
  spdMovAtkMult = 0.0f;  // stands still while it bites
  timeTmp = runtime().time().time;
}

void AnimalCharacter::PlayMoveAnimation(float magnitude) {
  if (animator) animator->SetInteger("StateAnimation", magnitude > 0.4f ? 1 : 0);
}

void AnimalCharacter::DoAttack() {
  const glm::vec3 forward = transform().rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
  // DamageOffset is added in world axes and does not turn with the body. DoOverlapDamage drops the
  // call on spawned copies without authority.
  DoOverlapDamage(transform().position() + DamageOffset, forward * Force, Damage, DamageLength, DamageDirection,
                  NetID.Get(), Team.Get());
}

void AnimalCharacter::SetEnable(bool enable) {
  SetBodyPartsEnabled(*this, Motor.Get(), controller.Get(), enable);
  CharacterSystem::SetEnable(enable);
}

void AnimalCharacter::OnKilled(int32_t killer, int32_t me, const std::string& killtype) { RecordKill(*this, me); }

// An animal carries nothing, so nothing of what it carried drops.
void AnimalCharacter::OnThisThingDead() { RecordDeath(*this, false); }

}  // namespace game
