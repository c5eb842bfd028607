/*
 * Copies the gold balance from the device's store into a text element. Nothing is cached: every
 * refresh reads the store again, so code that changes the wallet needs no call here for the number
 * to follow on the next frame. UpdategoldAnim adds the pop-up and the icon animation, and two
 * timed routines call back into the display to end them.
 */
#include "economy/ShowGold.h"

#include "economy/GoldWallet.h"
#include "engine/anim/Animator.h"
#include "engine/runtime/Routine.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Text.h"

namespace game {

namespace {

eng::Animator* IconAnimator(eng::GameObject* icon) { return icon ? icon->GetComponent<eng::Animator>() : nullptr; }

eng::Routine Tempo(ShowGold& display) {
  co_await eng::WaitSeconds{ShowGold::kPulseSeconds};
  display.EndPulse();
}

eng::Routine Tempo2(ShowGold& display) {
  co_await eng::WaitSeconds{ShowGold::kPopUpSeconds};
  display.HidePopUp();
}

}  // namespace

void ShowGold::Updategold() {
  Gold = &gameObject();
  if (auto* text = gameObject().GetComponent<eng::ui::Text>()) text->text = std::to_string(ReadGold(runtime().store()));
}

void ShowGold::Start() { Updategold(); }
void ShowGold::OnEnable() { Updategold(); }
void ShowGold::Update() { Updategold(); }

// Only displays a change: the caller must already have altered the wallet, because the balance
// shown comes from the store and `gold` goes into the pop-up text alone.
void ShowGold::UpdategoldAnim(int gold) {
  if (eng::GameObject* plus = PlusGold.Get()) plus->SetActive(true);
  Updategold();
  if (eng::GameObject* plus = PlusGold.Get()) {
    if (auto* text = plus->GetComponent<eng::ui::Text>()) text->text = "+" + std::to_string(gold);
  }
  if (eng::Animator* animator = IconAnimator(Icon.Get())) {
    // Clearing the bool before setting it leaves it true whatever an earlier call left behind;
    // EndPulse clears it after kPulseSeconds.
    animator->SetBool("Anim", false);
    animator->SetBool("Anim", true);
  }
  runtime().StartRoutine(*this, Tempo(*this));
  runtime().StartRoutine(*this, Tempo2(*this));
}

void ShowGold::EndPulse() {
  if (eng::Animator* animator = IconAnimator(Icon.Get())) animator->SetBool("Anim", false);
  HidePopUp();
}

void ShowGold::HidePopUp() {
  if (eng::GameObject* plus = PlusGold.Get()) plus->SetActive(false);
}

}  // namespace game
