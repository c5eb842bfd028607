/*
 * Decides from one stored number whether the rating prompt shows, and acts on the chosen stars.
 * Stars repaints the images and records in Loja whether five were picked, which Ratebutton then
 * reads to choose between the store page and the message panel.
 */
#include "economy/RateSystem.h"

#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/store/KeyValueStore.h"

namespace game {

void RateSystem::Start() {
  auto& store = runtime().store();
  if (!store.HasKey(kPromptKey)) {
    // The very first start: no prompt yet, but from now on it may show.
    gameObject().SetActive(false);
    store.SetInt(kPromptKey, 0);
  } else if (store.GetInt(kPromptKey) == 1) {
    gameObject().SetActive(false);
  }
}

void RateSystem::Stars(int num) {
  Loja = false;
  static const eng::Color kBlack{0, 0, 0, 1};
  static const eng::Color kWhite{1, 1, 1, 1};
  eng::ui::Image* stars[] = {Star1.Get(), Star2.Get(), Star3.Get(), Star4.Get(), Star5.Get()};
  for (eng::ui::Image* star : stars) {
    if (star) star->color = kBlack;
  }
  for (int i = 0; i < 4; ++i) {
    // For num = 3, i = 0, 1 and 2 pass, so the first three stars turn white.
    if (num >= i + 1 && stars[i]) stars[i]->color = kWhite;
  }
  if (num == 5) {
    if (stars[4]) stars[4]->color = kWhite;
    Loja = true;
  }
}

void RateSystem::Ratebutton() {
  // Stored before the branch, so either outcome counts as rated.
  runtime().store().SetInt(kPromptKey, 1);
  if (Loja) {
    runtime().OpenURL(LojaURL);
    gameObject().SetActive(false);
  } else if (eng::GameObject* panel = PanelMesage.Get()) {
    panel->SetActive(true);  // the prompt stays open behind it
  }
}

}  // namespace game
