/*
 * Carries out the visible and audible side of attached equipment. Start looks up the audio source
 * and the body at the top of the hierarchy and hands that body the damage sounds; Action relies on
 * that stored source and stays silent without one.
 */
#include "items/ItemEquipmentKinds.h"

#include "characters/CharacterSystem.h"
#include "engine/scene/GameObject.h"

namespace game {

namespace {

// The body an attached copy sits on: its root, or itself when it has none.
CharacterSystem* BodyOf(eng::Transform& t) { return t.root().gameObject().GetComponent<CharacterSystem>(); }

void PlayOnce(eng::AudioSource* source, const eng::AudioClipAsset& clip) {
  if (source && source->IsActiveAndEnabled() && !clip.empty()) source->PlayOneShot(clip);
}

}  // namespace

void ItemWeaponEquipment::Start() {
  audioSource = gameObject().GetComponent<eng::AudioSource>();
  character = BodyOf(transform());
  // An empty list leaves the body's present sounds alone; a filled one replaces them.
  if (character && !DamageSound.empty()) character->DamageSound = DamageSound;
}

void ItemWeaponEquipment::Action() {
  PlayOnce(audioSource.Get(), SoundFire);
  if (!MuzzleFX) return;
  eng::Transform& at = EffectPoint ? EffectPoint->transform() : transform();
  if (eng::GameObject* fx = runtime().Instantiate(MuzzleFX, at.position(), transform().rotation())) {
    runtime().Destroy(fx, kMuzzleSeconds);
  }
}

void ItemToggleEquipment::Start() {
  audioSource = gameObject().GetComponent<eng::AudioSource>();
  character = BodyOf(transform());
  if (character && !DamageSound.empty()) character->DamageSound = DamageSound;
}

void ItemToggleEquipment::Action() {
  PlayOnce(audioSource.Get(), SoundFire);
  // Applies IsActive as it stands and does not flip it, so the caller sets it first.
  if (ItemToggle) ItemToggle->SetActive(IsActive);
}

}  // namespace game
