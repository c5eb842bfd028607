/*
 * Looks up its target object anew on every call and tests the result before use, so shop code can
 * leave optional references unset. Share turns a stat into the 0 to 1 amount that SetFill puts on
 * a bar.
 */
#include "economy/ShopWidgets.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game::shop {

void SetText(const eng::Ref<eng::GameObject>& obj, const std::string& text) {
  if (eng::GameObject* o = obj.Get()) {
    if (auto* t = o->GetComponent<eng::ui::Text>()) t->text = text;
  }
}

std::string GetText(const eng::Ref<eng::GameObject>& obj) {
  eng::GameObject* o = obj.Get();
  auto* t = o ? o->GetComponent<eng::ui::Text>() : nullptr;
  return t ? t->text : std::string();
}

void Show(const eng::Ref<eng::GameObject>& obj, bool shown) {
  if (eng::GameObject* o = obj.Get()) o->SetActive(shown);
}

void SetFill(const eng::Ref<eng::GameObject>& obj, float amount) {
  if (eng::GameObject* o = obj.Get()) {
    if (auto* image = o->GetComponent<eng::ui::Image>()) image->SetFillAmount(amount);
  }
}

void SetIcon(const eng::Ref<eng::GameObject>& obj, const eng::Sprite& icon) {
  if (eng::GameObject* o = obj.Get()) {
    if (auto* image = o->GetComponent<eng::ui::Image>()) image->sprite = icon;
  }
}

// The test on max comes first, so nothing is divided by zero. With a maximum of 25, a value of 5
// gives 0.2 and one of 30 is cut to 1.
float Share(float value, float max) { return max > 0.0f ? std::clamp(value / max, 0.0f, 1.0f) : 0.0f; }

}  // namespace game::shop
