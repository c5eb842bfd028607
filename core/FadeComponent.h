#pragma once
// A full-screen fade (BG at opacity Alpha, easing toward its target) and, while a joined game's scene
// is still loading, the loading picture over everything.
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"

namespace game {

class FadeComponent : public eng::Behaviour {
 public:
  VK_COMPONENT(FadeComponent)
  eng::Sprite BG;
  eng::Sprite LoadingBG;
  float Alpha = 0.0f;
  float alphaTarget = 0.0f;
  float Delay = 0.5f;  // the easing rate

  void Start() override { alphaTarget = Alpha; }
  void Update() override;
  void OnGUI() override;
  void Fade(float start, float end, float delay);
  void Fade(float start, float end) { Fade(start, end, 1.0f); }

  static void Describe(auto& t) {
    t.Field("BG", &FadeComponent::BG);
    t.Field("LoadingBG", &FadeComponent::LoadingBG);
    t.Field("Alpha", &FadeComponent::Alpha);
    t.Field("Delay", &FadeComponent::Delay);
  }
};

}  // namespace game
