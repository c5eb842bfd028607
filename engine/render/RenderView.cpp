/*
 * Gathers what one camera draws into a RenderView. Camera, repaired settings and sun come first,
 * because the culling of renderers and point lights relies on the draw distance and matrices they
 * give. Renderers that survive become draw items in the order found, while lights are sorted and
 * cut to a fixed number.
 */
#include "engine/render/RenderView.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Light.h"
#include "engine/render/PointLight.h"
#include "engine/render/RenderWorld.h"
#include "engine/runtime/Runtime.h"

namespace eng {

bool SphereInFrustum(const glm::mat4& viewProjection, const BoundingSphere& sphere) {
  // The six clip planes from the rows of the matrix (Gribb and Hartmann), normalised so the
  // signed distance can be compared with the radius.
  glm::mat4 t = glm::transpose(viewProjection);
  // After the transpose t[i] is row i of the matrix, so each pair bounds one clip axis from both
  // sides, with normals pointing inwards.
  const glm::vec4 planes[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  for (const glm::vec4& p : planes) {
    float length = glm::length(glm::vec3(p));
    if (length <= 0.0f) continue;
    float distance = (glm::dot(glm::vec3(p), sphere.center) + p.w) / length;
    // Only a sphere wholly behind one plane is rejected; one near a frustum corner may pass
    // although it is outside.
    if (distance < -sphere.radius) return false;
  }
  return true;
}

RenderView BuildRenderView(Runtime& rt, const Camera& camera) {
  RenderWorld& world = RenderWorld::Of(rt);
  RenderView v;
  v.view = camera.viewMatrix();
  v.projection = camera.projectionMatrix();
  v.cameraPosition = camera.transform().position();
  v.clear = camera.ClearFlags;
  v.settings = world.settings;
  // Settings can change every frame, so the view's copy is repaired here and the device's own
  // stays untouched.
  SanitizeRenderSettings(v.settings);
  v.clearColor = camera.ClearFlags == CameraClear::Sky ? v.settings.SkyTint : camera.BackgroundColor;
  v.drawDistance = std::min(v.settings.DrawDistance, camera.EffectiveFar());
  if (Light* sun = Light::Sun(rt)) {
    v.hasLight = true;
    v.lightDirection = sun->direction();
    v.lightColor = sun->radiance();
  }

  const glm::mat4 viewProjection = v.projection * v.view;
  for (MeshRenderer* r : rt.FindObjectsOfType<MeshRenderer>()) {
    if (!r->enabled()) continue;
    BoundingSphere bounds = r->WorldBounds();
    // One NaN or infinity among the four makes the sum non-finite, so one test covers them.
    if (!std::isfinite(bounds.center.x + bounds.center.y + bounds.center.z + bounds.radius)) {
      ++v.culled;  // a NaN pose cannot be drawn anywhere sensible
      continue;
    }
    float distance = glm::length(bounds.center - v.cameraPosition);
    // Measured to the sphere's near side: centre at 510, radius 20 and draw distance 500 gives
    // 490, which is kept.
    if (distance - bounds.radius > v.drawDistance || !SphereInFrustum(viewProjection, bounds)) {
      ++v.culled;
      continue;
    }
    glm::mat4 model = r->transform().localToWorldMatrix();
    // The determinant multiplies the three scales, so one axis at zero is enough to drop the
    // renderer.
    if (std::abs(glm::determinant(glm::mat3(model))) < 1e-12f) {
      ++v.culled;  // scaled to nothing: how the game hides a held item
      continue;
    }
    Material m = r->ResolvedMaterial();
    DrawItem item;
    item.renderer = r;
    item.mesh = r->Mesh;
    item.model = model;
    item.color = m.color;
    item.texture = m.texture.path;
    item.distance = distance;
    item.glow = std::isfinite(r->Glow) ? std::clamp(r->Glow, 0.0f, 1.0f) : 0.0f;
    v.items.push_back(std::move(item));
  }

  for (PointLight* l : rt.FindObjectsOfType<PointLight>()) {
    if (!l->enabled()) continue;
    PointLightItem light;
    light.position = l->transform().position();
    light.radiance = l->radiance();
    light.range = l->reach();
    if (light.range <= 0.0f || light.radiance == glm::vec3(0.0f)) continue;
    if (!std::isfinite(light.position.x + light.position.y + light.position.z)) continue;
    light.distance = glm::length(light.position - v.cameraPosition);
    if (light.distance - light.range > v.drawDistance) continue;
    if (!SphereInFrustum(viewProjection, BoundingSphere{light.position, light.range})) continue;
    v.pointLights.push_back(light);
  }
  // Sorting must precede the cut, so that the farthest lights are dropped; equal distances keep
  // the order found.
  std::stable_sort(v.pointLights.begin(), v.pointLights.end(),
                   [](const PointLightItem& a, const PointLightItem& b) { return a.distance < b.distance; });
  if (v.pointLights.size() > size_t(RenderView::kMaxPointLights)) v.pointLights.resize(RenderView::kMaxPointLights);
  return v;
}

}  // namespace eng
