#include "engine/ui/Image.h"

#include <cmath>

#include "engine/runtime/Runtime.h"
#include "engine/runtime/MathUtil.h"

namespace eng::ui {

// Scene data may hold any number; reading clamps too, so a value of 3 in a file draws full.
float Image::fillAmount() const { return std::isnan(fillAmount_) ? 0.0f : math::Clamp01(fillAmount_); }

void Image::SetFillAmount(float amount) {
  if (std::isnan(amount)) {
    runtime().log().Warning("image \"" + gameObject().name + "\": fill amount NaN refused");
    return;
  }
  fillAmount_ = math::Clamp01(amount);
}

}  // namespace eng::ui
