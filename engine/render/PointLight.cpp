/*
 * Turns a point light's fields into values for shading.
 */
#include "engine/render/PointLight.h"

#include <cmath>

namespace eng {

glm::vec3 PointLight::radiance() const {
  // An infinite intensity also counts as unusable and gives darkness.
  float i = std::isfinite(Intensity) && Intensity > 0.0f ? Intensity : 0.0f;
  return glm::vec3(LightColor.r, LightColor.g, LightColor.b) * i;
}

float PointLight::reach() const { return std::isfinite(Range) && Range > 0.0f ? Range : 0.0f; }

}  // namespace eng
