#pragma once
// The look of a scene that no single object owns: fog, ambient light, sky tint and draw distance.
//
// One set per device (RenderWorld::Of(rt).settings). A scene sets its own through a
// SceneRenderSettings component; the day-night cycle and the like change them every frame.

#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"

namespace eng {

enum class FogMode { Linear, Exponential, ExponentialSquared };

struct RenderSettings {
  bool Fog = false;
  Color FogColor{0.6f, 0.65f, 0.7f, 1.0f};
  FogMode Mode = FogMode::ExponentialSquared;
  float FogDensity = 0.01f;      // exponential modes
  float FogStart = 0.0f;         // linear mode
  float FogEnd = 300.0f;
  Color AmbientLight{0.3f, 0.3f, 0.35f, 1.0f};
  Color SkyTint{0.45f, 0.65f, 0.9f, 1.0f};  // the sky's colour, also the clear colour of sky cameras
  float DrawDistance = 500.0f;   // renderers farther than this from the camera are not drawn

  static void Describe(auto& t) {
    t.Field("Fog", &RenderSettings::Fog);
    t.Field("FogColor", &RenderSettings::FogColor);
    t.Field("Mode", &RenderSettings::Mode);
    t.Field("FogDensity", &RenderSettings::FogDensity);
    t.Field("FogStart", &RenderSettings::FogStart);
    t.Field("FogEnd", &RenderSettings::FogEnd);
    t.Field("AmbientLight", &RenderSettings::AmbientLight);
    t.Field("SkyTint", &RenderSettings::SkyTint);
    t.Field("DrawDistance", &RenderSettings::DrawDistance);
  }
};

// How much of a surface's own colour survives the fog at `distance`: 1 clear, 0 all fog. The
// scene shader computes the same numbers, so tests of this function speak for the picture.
float FogVisibility(const RenderSettings& s, float distance);

// Puts impossible values (NaN, negative densities, an end before the start) right; returns what it
// changed as one line for the log, or empty when the settings were already sound.
std::string SanitizeRenderSettings(RenderSettings& s);

// A scene's own render settings, applied to the device when the component is enabled.
class SceneRenderSettings : public Behaviour {
 public:
  VK_COMPONENT(SceneRenderSettings)
  RenderSettings Settings;
  void OnEnable() override;
  static void Describe(auto& t) { t.Field("Settings", &SceneRenderSettings::Settings); }
};

}  // namespace eng

VK_ENUM_NAMES(eng::FogMode, "Linear", "Exponential", "ExponentialSquared")
