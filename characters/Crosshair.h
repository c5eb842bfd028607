#pragma once
// The crosshair of a held item: the zoom picture while the controller zooms, the normal one
// otherwise, and for HitDuration after a hit of the local player the hit marker over it. Without
// pictures it draws a plain cross (and a red one for the hit marker).
#include "characters/DamageSeams.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"

namespace game {

class FPSController;

class Crosshair : public eng::Behaviour, public HitMarkerDisplay {
 public:
  VK_COMPONENT(Crosshair)
  eng::Sprite CrosshairImg;
  eng::Sprite CrosshairZoomImg;
  eng::Sprite CrosshairHit;
  float HitDuration = 0.2f;
  float Size = 24.0f;  // pixels; the pictures' size on screen
  eng::Ref<FPSController> fpsController;
  double timeTemp = -1.0e9;

  void Hit() override { timeTemp = runtime().time().time; }
  bool ShowingHit() const { return runtime().time().time - timeTemp <= HitDuration; }

  void Start() override;
  void OnGUI() override;

  static void Describe(auto& t) {
    t.Field("CrosshairImg", &Crosshair::CrosshairImg);
    t.Field("CrosshairZoomImg", &Crosshair::CrosshairZoomImg);
    t.Field("CrosshairHit", &Crosshair::CrosshairHit);
    t.Field("HitDuration", &Crosshair::HitDuration);
    t.Field("Size", &Crosshair::Size);
  }
};

}  // namespace game
