// Fog visibility by distance for each fog mode, and the correction of impossible settings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/render/Render.h"

using namespace eng;

namespace {

TEST(Fog, VisibilityFallsWithDistanceByMode) {
  RenderSettings linear;
  linear.Fog = true;
  linear.Mode = FogMode::Linear;
  linear.FogStart = 10;
  linear.FogEnd = 30;
  // Each setting copies the one before, so `off` still holds squared fog and shows that the switch
  // alone decides.
  RenderSettings exp = linear;
  exp.Mode = FogMode::Exponential;
  exp.FogDensity = 0.1f;
  RenderSettings exp2 = exp;
  exp2.Mode = FogMode::ExponentialSquared;
  RenderSettings off = exp2;
  off.Fog = false;
  // Linear fog at 20 gives (30 - 20) / (30 - 10) = 0.5. With density 0.1 both exponential modes
  // agree at distance 10, where the product is 1; at 20 the squared mode gives e^-4. A negative
  // distance stays at 1 instead of rising above it.
  struct Case {
    const RenderSettings* s;
    float distance;
    float visible;
  } cases[] = {
      {&linear, 0, 1},    {&linear, 10, 1},  {&linear, 20, 0.5f},        {&linear, 30, 0}, {&linear, 99, 0},
      {&exp, 0, 1},       {&exp, 10, std::exp(-1.0f)},                    {&exp2, 10, std::exp(-1.0f)},
      {&exp2, 20, std::exp(-4.0f)}, {&off, 1000, 1}, {&exp, -5, 1},
  };
  for (const Case& c : cases) EXPECT_NEAR(FogVisibility(*c.s, c.distance), c.visible, 1e-5f) << c.distance;
}

TEST(Fog, ImpossibleSettingsAreCorrectedAndNamed) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  RenderSettings s;
  s.FogDensity = -1;
  s.FogStart = 50;
  s.FogEnd = 20;
  s.DrawDistance = nan;
  // One channel for each correction: 2 drops to 1, while -1 and NaN become 0.
  s.AmbientLight = Color{2, -1, nan, 1};
  std::string fixed = SanitizeRenderSettings(s);
  for (const char* field : {"FogDensity", "FogEnd before FogStart", "DrawDistance", "AmbientLight"}) {
    EXPECT_NE(fixed.find(field), std::string::npos) << fixed;
  }
  EXPECT_EQ(s.FogDensity, 0);
  // The end is raised to the start; the start is not lowered.
  EXPECT_EQ(s.FogEnd, 50);
  EXPECT_EQ(s.DrawDistance, RenderSettings{}.DrawDistance);
  EXPECT_EQ(s.AmbientLight, (Color{1, 0, 0, 1}));
  EXPECT_EQ(SanitizeRenderSettings(s), "") << "sound settings come back unchanged";
}

}  // namespace
