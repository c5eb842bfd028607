#pragma once
// Point lights: a muzzle flash, a camp fire. Each lights what lies within Range metres of its
// object, fading to nothing at the edge; the object's scale does not change the reach. A frame
// draws only the few nearest the camera (RenderView::kMaxPointLights), so a light is a cheap
// accent, not the scene's lighting.

#include <glm/glm.hpp>

#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"

namespace eng {

class PointLight : public Behaviour {
 public:
  VK_COMPONENT(PointLight)
  Color LightColor{1.0f, 0.8f, 0.5f, 1.0f};
  float Intensity = 1.0f;
  float Range = 5.0f;

  static void Describe(auto& t) {
    t.Field("Color", &PointLight::LightColor);
    t.Field("Intensity", &PointLight::Intensity);
    t.Field("Range", &PointLight::Range);
  }

  // Colour times intensity; darkness for a negative or NaN intensity.
  glm::vec3 radiance() const;
  // The reach in metres; 0 (lighting nothing) for a negative or NaN range.
  float reach() const;
};

}  // namespace eng
