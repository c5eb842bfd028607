/*
 * Drives a human body's animator and health bar and passes its life events on. Inimigo picks the
 * set-up: an enemy's maximum health is the fixed VidaMaximaInimigo, while a player's follows
 * BoughtVida and is read again every frame. Start finds the bar and Update feeds it, refreshing
 * HPmax first so that the bar shows the current maximum. Enabling and respawning do the human
 * part, then hand over to CharacterSystem.
 */
#include "characters/HumanCharacter.h"

#include "characters/BodySwitch.h"
#include "characters/CharacterDeath.h"
#include "characters/CharacterMotor.h"
#include "characters/CharacterSeams.h"
#include "engine/anim/Animator.h"
#include "engine/physics/CharacterController.h"
#include "engine/store/KeyValueStore.h"
#include "items/CharacterInventory.h"

namespace game {

void PlayHumanAttack(eng::Animator* animator, bool attacking, int attacktype) {
  if (!animator) return;
  if (attacking) animator->SetTrigger("Shoot");
  animator->SetInteger("Shoot_Type", attacktype);
}

void HumanCharacter::Start() {
  DamageManager::Start();
  if (!Inimigo) {
    Vida = gameObject().GetComponent<SurvivalNeeds>();
    Personagem = this;
    // The owner's bought maximum health, as its host accepted it; a fresh body starts full.
    HPmax = BoughtVida.Get();
    // Only the server fills HP here; elsewhere the value is left as it stands.
    if (isServer()) HP = HPmax;
  } else {
    if (!Personagem) Personagem = this;
    // Health is a byte, so VidaMaximaInimigo has to lie in 0..255: the cast keeps the low eight
    // bits, and 300 would become 44.
    HPmax = static_cast<uint8_t>(VidaMaximaInimigo);
    HP = HPmax;
  }
  BarraVida = gameObject().GetComponentInChildren<EnemyHealthBar>(true);
  // Update checks this reference before it touches the raw BarraVida pointer, which would dangle
  // once the bar is destroyed.
  barComponent = dynamic_cast<eng::Component*>(BarraVida);
  if (animator) animator->SetInteger("Shoot_Type", AttackType);
}

void HumanCharacter::Update() {
  if (!Inimigo) HPmax = BoughtVida.Get();  // the upgrade may arrive after the body
  if (BarraVida && barComponent) {
    // With Personagem gone, the bar falls back to this body's own health.
    CharacterSystem* shown = Personagem.Get() ? Personagem.Get() : this;
    BarraVida->UpdateBarra(shown->HP.Get(), shown->HPmax);
  }
  if (animator) animator->SetInteger("BodyState", MovementIndex.Get());
  CharacterSystem::Update();
}

void HumanCharacter::PlayMoveAnimation(float magnitude) {
  if (animator) animator->SetFloat("Velocity", magnitude);
}

void HumanCharacter::PlayAttackAnimation(bool attacking, int attacktype) {
  PlayHumanAttack(animator.Get(), attacking, attacktype);
}

void HumanCharacter::OnEquipChanged(int type) {
  if (animator) animator->SetInteger("Shoot_Type", type);
}

static eng::Routine InvulneravelRoutine(HumanCharacter& body) {
  eng::KeyValueStore& store = body.runtime().store();
  store.SetInt(CharacterSystem::kAttackAllowedKey, 0);
  co_await eng::WaitSeconds{HumanCharacter::kReviveGraceSeconds};
  store.SetInt(CharacterSystem::kAttackAllowedKey, 1);
}

void HumanCharacter::Invulneravel() { runtime().StartRoutine(*this, InvulneravelRoutine(*this)); }

void HumanCharacter::SetEnable(bool enable) {
  SetBodyPartsEnabled(*this, Motor.Get(), controller.Get(), enable);
  CharacterSystem::SetEnable(enable);
}

void HumanCharacter::OnKilled(int32_t killer, int32_t me, const std::string& killtype) { RecordKill(*this, me); }

void HumanCharacter::OnThisThingDead() { RecordDeath(*this, true); }

void HumanCharacter::OnRespawn() {
  if (CharacterInventory* inv = inventory.Get()) inv->SetupStarterItem();
  CharacterSystem::OnRespawn();
}

}  // namespace game
