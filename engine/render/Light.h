#pragma once
// Directional lights: the sun (and the moon). The light shines along its object's forward axis, so
// turning the object is how the day-night cycle moves the sun.

#include <glm/glm.hpp>

#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"

namespace eng {

class Runtime;

class Light : public Behaviour {
 public:
  VK_COMPONENT(Light)
  Color LightColor{1.0f, 0.96f, 0.88f, 1.0f};
  float Intensity = 1.0f;

  static void Describe(auto& t) {
    t.Field("Color", &Light::LightColor);
    t.Field("Intensity", &Light::Intensity);
  }

  // The light the scene is lit by: the first enabled light on an active object, or none.
  static Light* Sun(Runtime& rt);

  // The unit direction the light travels (its object's forward axis).
  glm::vec3 direction() const;
  // Colour times intensity, the value the shader multiplies surfaces by; a negative or NaN
  // intensity gives darkness rather than a negative light.
  glm::vec3 radiance() const;
};

}  // namespace eng
