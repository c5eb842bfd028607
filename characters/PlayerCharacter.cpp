/*
 * Feeds a player body's animator with integers for legs, arms and attack type, and hands its death
 * to the shared recorder.
 */
#include "characters/PlayerCharacter.h"

#include "characters/CharacterDeath.h"
#include "characters/HumanCharacter.h"
#include "engine/anim/Animator.h"

namespace game {

void PlayerCharacter::Start() {
  DamageManager::Start();
  // Set after the base Start, so nothing done there can overwrite it.
  DestroyOnDead = false;  // the body waits for its respawn
  if (animator) animator->SetInteger("Shoot_Type", AttackType);
}

void PlayerCharacter::Update() {
  if (animator) animator->SetInteger("UpperState", 1);
  CharacterSystem::Update();
}

void PlayerCharacter::PlayMoveAnimation(float magnitude) {
  // Strictly above: a magnitude of exactly 0.4 still counts as standing.
  if (animator) animator->SetInteger("LowerState", magnitude > kWalkThreshold ? 1 : 0);
}

void PlayerCharacter::PlayAttackAnimation(bool attacking, int attacktype) {
  PlayHumanAttack(animator.Get(), attacking, attacktype);
}

void PlayerCharacter::OnThisThingDead() { RecordDeath(*this, false); }

}  // namespace game
