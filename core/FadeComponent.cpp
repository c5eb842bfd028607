/*
 * Eases an opacity toward its target every frame and paints it over the screen in the interface
 * pass.
 */
#include "core/FadeComponent.h"

#include <algorithm>

#include "core/Quarnel.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Gui.h"
#include "network/GameNetwork.h"

namespace game {

void FadeComponent::Update() {
  // The clamp stops a long frame from overshooting the target. With Delay 0.5 and a 0.02 s frame,
  // t is 0.01, so a fade from 0 to 1 reaches 0.01, then 0.0199.
  const float t = std::clamp(Delay * runtime().time().deltaTime, 0.0f, 1.0f);
  Alpha += (alphaTarget - Alpha) * t;
}

void FadeComponent::Fade(float start, float end, float delay) {
  Alpha = start;
  alphaTarget = end;
  Delay = delay;
}

void FadeComponent::OnGUI() {
  // Without BG the loading picture is skipped too.
  if (BG.empty()) return;
  auto* gui = runtime().GetModule<eng::ui::Gui>();
  if (!gui) return;
  const eng::ui::Rect screen{0, 0, static_cast<float>(gui->ScreenWidth()), static_cast<float>(gui->ScreenHeight())};
  // Behind the other immediate-mode controls of this pass.
  gui->SetDepth(1);
  if (Alpha > 0.01f) {
    const eng::Color previous = gui->GetColor();
    gui->SetColor(eng::Color{1, 1, 1, Alpha});
    gui->DrawTexture(screen, BG);
    gui->SetColor(previous);
  }
  GameNetwork* network = Quarnel(runtime()).gameNetwork.Get();
  if (network && network->IsLoadingGame() && !LoadingBG.empty()) gui->DrawTexture(screen, LoadingBG);
  gui->SetDepth(0);
}

}  // namespace game
