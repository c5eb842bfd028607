/*
 * Runs the use of a held item, from the press to the effect and the item taken from the inventory.
 * Trigger applies the press and cooldown rules, Use checks the stock and starts the animations,
 * and OnAction does the effect, either at once or when the animation calls it. The throwable
 * reuses this path with its own OnAction, and both of its triggers share one cooldown clock.
 */
#include "characters/FPSItemUsing.h"

#include "characters/ApplyFood.h"
#include "characters/CharacterLiving.h"
#include "characters/CharacterSystem.h"
#include "characters/FPSController.h"
#include "characters/FPSItemThrow.h"
#include "core/Quarnel.h"
#include "engine/anim/Animator.h"
#include "engine/scene/GameObject.h"
#include "items/CharacterInventory.h"
#include "items/ItemData.h"
#include "items/ItemManager.h"

namespace game {

void FPSItemUsing::Start() {
  eng::GameObject& root = transform().root().gameObject();
  character = root.GetComponent<CharacterSystem>();
  fpsController = root.GetComponent<FPSController>();
  animator = gameObject().GetComponentInChildren<eng::Animator>();
  audioSource = gameObject().GetComponent<eng::AudioSource>();
  if (!audioSource) audioSource = root.GetComponent<eng::AudioSource>();
  // The cooldown starts now, so an item just taken in hand cannot be used until FireRate has
  // passed.
  timeTemp = runtime().time().time;
  // What a use takes from the inventory is, unless the data names something else, the item itself.
  if (!ItemUsed) {
    if (ItemManager* catalogue = Quarnel(runtime()).itemManager.Get()) ItemUsed = catalogue->GetItem(ItemIndex);
  }
}

NeedAmounts FPSItemUsing::Gives() const {
  const eng::GameObject* effect = Item.Get();
  const ApplyFood* food = effect ? effect->GetComponent<ApplyFood>() : nullptr;
  if (!food) return {};
  return {food->FoodPlus, food->DrinkPlus, food->HealthPlus};
}

void FPSItemUsing::PlaySound(const eng::AudioClipAsset& clip) {
  if (audioSource && !clip.empty()) audioSource->PlayOneShot(clip);
}

void FPSItemUsing::Trigger() {
  // Without HoldFire a press counts once, even when the cooldown refuses it. With FireRate 0.5 and
  // a use at 10.0, a press at 10.3 held until 10.6 does nothing; it takes a release and a new
  // press.
  if (HoldFire || !OnFire1) {
    const double now = runtime().time().time;
    if (character && fpsController && now - timeTemp > FireRate) {
      Use();
      timeTemp = now;
    }
  }
  OnFire1 = true;
}

void FPSItemUsing::Use() {
  runtime().log().Info("Use item");
  CharacterSystem* body = character.Get();
  CharacterInventory* inventory = body ? body->inventory.Get() : nullptr;
  // This only checks the stock; UseUpOne takes the item later, in OnAction. With no ItemUsed there
  // is nothing to check or take.
  if (ItemUsed && !InfinityAmmo && (!inventory || !inventory->CheckItem(ItemUsed.Get(), 1))) return;
  // With OnAnimationEvent set, the effect waits for the animation to call OnAction.
  if (!OnAnimationEvent) OnAction();
  if (animator) {
    animator->SetInteger("shoot_type", UsingType);
    animator->SetTrigger("shoot");
  }
  if (body) body->AttackAnimation(UsingType);
}

void FPSItemUsing::UseUpOne() {
  CharacterSystem* body = character.Get();
  CharacterInventory* inventory = body ? body->inventory.Get() : nullptr;
  if (inventory && ItemUsed && !InfinityAmmo) inventory->RemoveItem(ItemUsed.Get(), 1);
}

void FPSItemUsing::OnAction() {
  CharacterSystem* body = character.Get();
  CharacterLiving* living = body ? body->gameObject().GetComponent<CharacterLiving>() : nullptr;
  if (living) living->UseItem(ItemIndex);
  PlaySound(SoundUse);
  UseUpOne();
}

// ---- throwing

void FPSItemThrow::Trigger() {
  throwType = 0;
  FPSItemUsing::Trigger();
}

void FPSItemThrow::Trigger2() {
  if (HoldFire || !OnFire2) {
    const double now = runtime().time().time;
    if (character && fpsController && now - timeTemp > FireRate) {
      // Set before Use, because OnAction reads it to choose the force and may run inside that
      // call.
      throwType = 1;
      Use();
      timeTemp = now;
    }
  }
  OnFire2 = true;
}

void FPSItemThrow::OnAction() {
  CharacterSystem* body = character.Get();
  FPSController* fps = fpsController.Get();
  if (body && fps) {
    // The length of this vector is the throw's strength and its direction follows the aim, pitch
    // included.
    const glm::vec3 force = fps->AimForward() * (throwType == 1 ? Force2 : Force1);
    body->Command(&CharacterSystem::CmdRequestThrowObject, transform().position(), transform().rotation(), ItemID,
                  force);
  }
  PlaySound(SoundThrow);
  UseUpOne();
}

}  // namespace game
