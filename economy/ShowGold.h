#pragma once
// A text element that shows the device's gold balance, rebuilt every frame and on demand, with the
// "+N" pop-up and icon pulse of a pick-up.
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class ShowGold : public eng::Behaviour {
 public:
  VK_COMPONENT(ShowGold)
  static constexpr float kPulseSeconds = 0.2f;
  static constexpr float kPopUpSeconds = 3.2f;

  eng::Ref<eng::GameObject> Gold;      // its own text element
  eng::Ref<eng::GameObject> PlusGold;  // the gain pop-up's text
  eng::Ref<eng::GameObject> Icon;      // animator with the bool "Anim"

  void Updategold();
  void UpdategoldAnim(int gold);

  void Start() override;
  void OnEnable() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("PlusGold", &ShowGold::PlusGold);
    t.Field("Icon", &ShowGold::Icon);
    t.Method("Updategold", &ShowGold::Updategold);
  }

  // Internal: the ends of the pop-up's two timers.
  void EndPulse();
  void HidePopUp();
};

}  // namespace game
