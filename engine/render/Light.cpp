/*
 * Picks the light the scene is lit by and turns its object's axis and its fields into shading
 * values.
 */
#include "engine/render/Light.h"

#include <cmath>

#include "engine/runtime/MathUtil.h"
#include "engine/runtime/Runtime.h"

namespace eng {

Light* Light::Sun(Runtime& rt) {
  for (Light* l : rt.FindObjectsOfType<Light>()) {
    if (l->enabled()) return l;
  }
  return nullptr;
}

glm::vec3 Light::direction() const {
  glm::vec3 d = math::Normalized(transform().forward());
  // A zero vector has no direction to shade with, so straight down stands in.
  return d == glm::vec3(0.0f) ? glm::vec3(0, -1, 0) : d;
}

glm::vec3 Light::radiance() const {
  float i = std::isfinite(Intensity) && Intensity > 0.0f ? Intensity : 0.0f;
  return glm::vec3(LightColor.r, LightColor.g, LightColor.b) * i;
}

}  // namespace eng
