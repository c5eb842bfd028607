/*
 * Moves the program through its opening scenes using timed routines, and fills a progress bar by
 * frame time.
 */
#include "core/SceneFlow.h"

#include <algorithm>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Scenes.h"
#include "engine/ui/Image.h"

namespace game {

void ADinicio::Start() { runtime().StartRoutine(*this, Cena()); }

eng::Routine ADinicio::Cena() {
  co_await eng::WaitSeconds{kFirstWait};
  co_await Cena2();
}

eng::Routine ADinicio::Cena2() {
  co_await eng::WaitSeconds{kSecondWait};
  runtime().scenes().LoadScene(1);
}

void NextScene::Start() { runtime().scenes().LoadScene(SceneName); }

void Carregar::Update() {
  eng::ui::Image* fill = Fill.Get();
  if (!fill) return;
  // A frame of 0.02 s adds 0.004, so 250 such frames fill the bar; the minimum stops a long frame
  // from overshooting.
  fill->SetFillAmount(std::min(1.0f, fill->fillAmount() + runtime().time().deltaTime / kFillSeconds));
  if (fill->fillAmount() >= 1.0f) {
    if (eng::GameObject* prize = Goldpremioobj.Get()) prize->SetActive(true);
    gameObject().SetActive(false);
  }
}

}  // namespace game
