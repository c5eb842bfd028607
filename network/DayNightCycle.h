#pragma once
// The sky and light of a world through the day. `Timer` runs from 0 to 1 over `TimePerDay` seconds
// (in `MaxFade` steps it eases toward, or smoothly); it picks the sun's, the sky's (and fog's) and
// the ambient colour from three colour ramps and, with `LightRotation`, turns the sun about the x
// axis: 0 sunrise, 0.25 noon, 0.5 sunset, night until 1.
//
// A ramp is the row of a picture: its colours sit at equal steps along the day and are blended
// between neighbours, the end colours held at the ends.
#include <vector>

#include "engine/render/Light.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

// The ramp's colour at `u` (0 to 1) as a bilinear sample of a picture one row high.
eng::Color SampleRamp(const std::vector<eng::Color>& ramp, float u);

class DayNightCycle : public eng::Behaviour {
 public:
  VK_COMPONENT(DayNightCycle)

  eng::Ref<eng::Light> DirectionLight;
  std::vector<eng::Color> SkyColors, LightColor, AmbientColor;
  float TimePerDay = 2.0f;
  float Timer = 0.0f;
  float timeTemp = 0.0f;
  float fade = 0.0f;
  float MaxFade = 20.0f;
  bool FadeOnTime = true;
  bool Freeze = false;
  bool LightRotation = false;

  // A day length or step count that is not positive stops the clock (there is no step to take).
  bool ClockRuns() const;
  // The time of day another device decided: taken as it is, the stepped target with it.
  void SetTimeOfDay(float timer);
  // Sun, sky, fog and ambient light for the current `Timer`.
  void ApplyLook();

  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("DirectionLight", &DayNightCycle::DirectionLight);
    t.Field("SkyColors", &DayNightCycle::SkyColors);
    t.Field("LightColor", &DayNightCycle::LightColor);
    t.Field("AmbientColor", &DayNightCycle::AmbientColor);
    t.Field("TimePerDay", &DayNightCycle::TimePerDay);
    t.Field("Timer", &DayNightCycle::Timer);
    t.Field("MaxFade", &DayNightCycle::MaxFade);
    t.Field("FadeOnTime", &DayNightCycle::FadeOnTime);
    t.Field("Freeze", &DayNightCycle::Freeze);
    t.Field("LightRotation", &DayNightCycle::LightRotation);
  }

 private:
  void Advance();
  bool warnedStopped_ = false;
  double lastStep_ = 0.0;
};

}  // namespace game
