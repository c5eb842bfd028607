#pragma once
// A bar of the canvas screens: its width follows Value out of ValueMax against its background, and
// its text shows the value unless a custom text is given.
#include <string>

#include "engine/runtime/Format.h"
#include "engine/scene/Component.h"
#include "engine/scene/Types.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace game {

class ValueBar : public eng::Behaviour {
 public:
  VK_COMPONENT(ValueBar)
  eng::Ref<eng::ui::RectTransform> Bar, BarBG;
  float Value = 50.0f;
  float ValueMax = 100.0f;
  eng::Ref<eng::ui::Text> ValueText;
  std::string CustomText;

  void Update() override {
    eng::ui::RectTransform* bar = Bar.Get();
    eng::ui::RectTransform* bg = BarBG.Get();
    if (bar && bg && ValueMax != 0.0f) bar->sizeDelta.x = bg->sizeDelta.x / ValueMax * Value;
    if (eng::ui::Text* text = ValueText.Get()) text->text = CustomText.empty() ? eng::fmt::FormatFloat(Value) : CustomText;
  }

  static void Describe(auto& t) {
    t.Field("Bar", &ValueBar::Bar);
    t.Field("BarBG", &ValueBar::BarBG);
    t.Field("Value", &ValueBar::Value);
    t.Field("ValueMax", &ValueBar::ValueMax);
    t.Field("ValueText", &ValueBar::ValueText);
    t.Field("CustomText", &ValueBar::CustomText);
  }
};

}  // namespace game
