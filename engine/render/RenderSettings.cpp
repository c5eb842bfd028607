/*
 * Computes how much of a surface shows through fog, and repairs settings that would break such
 * arithmetic. SceneRenderSettings::OnEnable passes a copy of its own settings through the repair,
 * logs the names of the corrected fields and stores the result as the device's settings. The
 * component's stored values therefore stay as they were written.
 */
#include "engine/render/RenderSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderWorld.h"
#include "engine/runtime/Runtime.h"

namespace eng {

float FogVisibility(const RenderSettings& s, float distance) {
  if (!s.Fog) return 1.0f;
  distance = std::max(distance, 0.0f);
  float v = 1.0f;
  switch (s.Mode) {
    case FogMode::Linear: {
      float span = s.FogEnd - s.FogStart;
      // With FogStart 100 and FogEnd 300, distance 150 gives 150 / 200 = 0.75. A span of zero or
      // less would spoil the division, so the fog becomes a hard step at FogEnd.
      v = span > 0.0f ? (s.FogEnd - distance) / span : (distance < s.FogEnd ? 1.0f : 0.0f);
      break;
    }
    case FogMode::Exponential:
      v = std::exp(-s.FogDensity * distance);
      break;
    case FogMode::ExponentialSquared: {
      float d = s.FogDensity * distance;
      v = std::exp(-d * d);
      break;
    }
  }
  // The linear formula exceeds 1 before FogStart and turns negative past FogEnd.
  return std::clamp(v, 0.0f, 1.0f);
}

namespace {

bool FixColor(Color& c) {
  bool fixed = false;
  for (float* f : {&c.r, &c.g, &c.b, &c.a}) {
    float v = std::isfinite(*f) ? std::clamp(*f, 0.0f, 1.0f) : 0.0f;
    // Compared before the write; NaN differs from everything, so it counts as fixed.
    fixed = fixed || v != *f;
    *f = v;
  }
  return fixed;
}

bool FixNonNegative(float& f, float fallback) {
  if (std::isfinite(f) && f >= 0.0f) return false;
  f = fallback;
  return true;
}

}  // namespace

std::string SanitizeRenderSettings(RenderSettings& s) {
  std::string fixed;
  auto note = [&](bool changed, const char* what) {
    if (changed) fixed += fixed.empty() ? what : std::string(", ") + what;
  };
  note(FixColor(s.FogColor), "FogColor");
  note(FixColor(s.AmbientLight), "AmbientLight");
  note(FixColor(s.SkyTint), "SkyTint");
  note(FixNonNegative(s.FogDensity, 0.0f), "FogDensity");
  note(FixNonNegative(s.FogStart, 0.0f), "FogStart");
  // FogEnd falls back on FogStart, so FogStart must be repaired first.
  note(FixNonNegative(s.FogEnd, s.FogStart), "FogEnd");
  if (s.FogEnd < s.FogStart) {
    s.FogEnd = s.FogStart;
    note(true, "FogEnd before FogStart");
  }
  note(FixNonNegative(s.DrawDistance, RenderSettings{}.DrawDistance), "DrawDistance");
  int mode = static_cast<int>(s.Mode);
  if (mode < 0 || mode > static_cast<int>(FogMode::ExponentialSquared)) {
    s.Mode = FogMode::ExponentialSquared;
    note(true, "Mode");
  }
  return fixed;
}

void SceneRenderSettings::OnEnable() {
  RenderSettings applied = Settings;
  std::string fixed = SanitizeRenderSettings(applied);
  if (!fixed.empty()) {
    runtime().log().Warning("SceneRenderSettings on \"" + gameObject().name + "\": corrected " + fixed);
  }
  RenderWorld::Of(runtime()).settings = applied;
}

}  // namespace eng
