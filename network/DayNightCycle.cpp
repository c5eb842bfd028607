/*
 * Moves a clock through the day and paints the scene from it. Update advances Timer unless frozen,
 * then ApplyLook samples the colour ramps at Timer and writes the sun and the render settings. In
 * stepped mode fade is the target that Timer eases toward, so code that sets one must set the
 * other.
 */
#include "network/DayNightCycle.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderWorld.h"
#include "engine/runtime/Runtime.h"

namespace game {

eng::Color SampleRamp(const std::vector<eng::Color>& ramp, float u) {
  if (ramp.empty()) return {};
  const int n = static_cast<int>(ramp.size());
  // Texel centres sit at (i + 0.5) / n; outside the first and last centre the end colour holds.
  const float x = std::clamp(std::isfinite(u) ? u : 0.0f, 0.0f, 1.0f) * static_cast<float>(n) - 0.5f;
  // With 4 colours, u = 0.25 gives x = 0.5: indices 0 and 1 blended half and half. At u = 0, x is
  // -0.5 and both clamps hold the first colour; at u = 1 both indices are 3.
  const int i0 = std::clamp(static_cast<int>(std::floor(x)), 0, n - 1);
  const int i1 = std::min(i0 + 1, n - 1);
  const float f = std::clamp(x - static_cast<float>(i0), 0.0f, 1.0f);
  const eng::Color& a = ramp[static_cast<size_t>(i0)];
  const eng::Color& b = ramp[static_cast<size_t>(i1)];
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}

bool DayNightCycle::ClockRuns() const {
  const bool dayOk = std::isfinite(TimePerDay) && TimePerDay > 0.0f;
  // MaxFade divides only in stepped mode, so a bad value does not stop the smooth clock.
  const bool stepsOk = std::isfinite(MaxFade) && MaxFade > 0.0f;
  return dayOk && (!FadeOnTime || stepsOk);
}

void DayNightCycle::Start() {
  lastStep_ = runtime().time().time;
  timeTemp = static_cast<float>(lastStep_);
  fade = Timer;
}

void DayNightCycle::SetTimeOfDay(float timer) {
  if (!std::isfinite(timer)) return;
  Timer = timer;
  // Otherwise the next stepped Advance would pull Timer back toward the old target.
  fade = timer;
  ApplyLook();
}

void DayNightCycle::Advance() {
  if (!ClockRuns()) {
    if (!warnedStopped_) {
      runtime().log().Warning("DayNightCycle on \"" + gameObject().name + "\": TimePerDay " +
                              std::to_string(TimePerDay) + " and MaxFade " + std::to_string(MaxFade) +
                              " give no step; the clock stands");
      warnedStopped_ = true;
    }
    return;
  }
  if (!FadeOnTime) {
    if (Timer <= 1.0f) {
      Timer += runtime().time().deltaTime / TimePerDay;
    } else {
      // The wrap takes a frame of its own, and what Timer ran past 1 is dropped.
      Timer = 0.0f;
    }
    return;
  }
  // Stepped in game time with a hair of slack, so 0.1 s of 0.02 s frames is five frames, not six.
  const double now = runtime().time().time;
  // With TimePerDay 2 and MaxFade 20 a step falls every 0.1 s and raises fade by 0.05.
  if (now - lastStep_ + 1e-6 >= static_cast<double>(TimePerDay) / static_cast<double>(MaxFade)) {
    lastStep_ = now;
    timeTemp = static_cast<float>(now);
    fade += 1.0f / MaxFade;
    if (fade > 1.0f) {
      fade = 0.0f;
      // Timer jumps along with fade; easing down to 0 would run the day backwards.
      Timer = 0.0f;
    }
  }
  // Closes a tenth of the gap per call: Timer 0.20 with fade 0.25 becomes 0.205.
  Timer += (fade - Timer) / 10.0f;
}

void DayNightCycle::ApplyLook() {
  eng::Light* sun = DirectionLight.Get();
  if (LightRotation && sun) sun->transform().SetEulerAngles({Timer * 360.0f, 0.0f, 0.0f});
  eng::RenderSettings& look = eng::RenderWorld::Of(runtime()).settings;
  // An empty ramp leaves its setting as the scene has it.
  if (!SkyColors.empty()) {
    look.SkyTint = SampleRamp(SkyColors, Timer);
    look.FogColor = look.SkyTint;
  }
  if (!AmbientColor.empty()) look.AmbientLight = SampleRamp(AmbientColor, Timer);
  if (!LightColor.empty() && sun) sun->LightColor = SampleRamp(LightColor, Timer);
}

void DayNightCycle::Update() {
  if (!Freeze) Advance();
  ApplyLook();
}

}  // namespace game
