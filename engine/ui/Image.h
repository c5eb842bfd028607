#pragma once
// A picture element: a sprite tinted by a colour, optionally filled only in part (bars, timers).

#include "engine/ui/Graphic.h"

namespace eng::ui {

enum class ImageType { Simple, Sliced, Tiled, Filled };
// Horizontal and vertical fills grow from fillOrigin 0 (left / bottom) or 1 (right / top); the radial
// fills sweep from fillOrigin 0 bottom, 1 right, 2 top, 3 left.
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image final : public Graphic {
 public:
  VK_COMPONENT(Image)
  Sprite sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  // The share of the picture drawn when type is Filled, always within [0, 1].
  float fillAmount() const;
  // Clamps into [0, 1]; NaN is refused with a log line and the amount stays as it was.
  void SetFillAmount(float amount);

  static void Describe(auto& t) {
    Graphic::Describe(t);
    t.Field("sprite", &Image::sprite);
    t.Field("imageType", &Image::type);  // "type" names the component in scene data
    t.Field("fillMethod", &Image::fillMethod);
    t.Field("fillOrigin", &Image::fillOrigin);
    t.Field("fillClockwise", &Image::fillClockwise);
    t.Field("preserveAspect", &Image::preserveAspect);
    t.Field("fillAmount", &Image::fillAmount_);
  }

 private:
  float fillAmount_ = 1.0f;
};

}  // namespace eng::ui

VK_ENUM_NAMES(eng::ui::ImageType, "Simple", "Sliced", "Tiled", "Filled")
VK_ENUM_NAMES(eng::ui::FillMethod, "Horizontal", "Vertical", "Radial90", "Radial180", "Radial360")
