/*
 * Picks the cameras to draw with and converts points between world, viewport and screen. The
 * projections go through the view and projection matrices, while the way back rebuilds a
 * camera-space point from the field of view and aspect and then undoes the view matrix. Both
 * directions read the lens through the Effective getters, so they agree even when the public
 * fields hold unusable values. The screen variants only scale by the pixel size that RenderWorld
 * reports.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/RenderWorld.h"
#include "engine/runtime/Runtime.h"

namespace eng {

Camera* Camera::Main(Runtime& rt) {
  for (Camera* c : rt.FindObjectsOfType<Camera>()) {
    if (c->enabled() && c->gameObject().CompareTag("MainCamera")) return c;
  }
  return nullptr;
}

std::vector<Camera*> Camera::AllEnabled(Runtime& rt) {
  std::vector<Camera*> out;
  for (Camera* c : rt.FindObjectsOfType<Camera>()) {
    if (c->enabled()) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->Depth < b->Depth; });
  return out;
}

int Camera::pixelWidth() const { return RenderWorld::Of(runtime()).screenWidth(); }
int Camera::pixelHeight() const { return RenderWorld::Of(runtime()).screenHeight(); }
float Camera::aspect() const { return RenderWorld::Of(runtime()).aspect(); }

float Camera::EffectiveFieldOfView() const {
  // Tested before the clamp because std::clamp would pass a NaN through; infinities also end up at
  // 60 rather than at a limit.
  if (!std::isfinite(FieldOfView)) return 60.0f;
  return std::clamp(FieldOfView, 0.01f, 179.0f);
}

float Camera::EffectiveNear() const {
  return std::isfinite(NearClipPlane) && NearClipPlane > 0.0f ? NearClipPlane : 0.01f;
}

float Camera::EffectiveFar() const {
  // Measured against the corrected near plane, not the raw field: near -1 and far 0.005 give 0.01
  // and then 1.01, so the depth range is never empty.
  float nearPlane = EffectiveNear();
  if (!std::isfinite(FarClipPlane) || FarClipPlane <= nearPlane) return nearPlane + 1.0f;
  return FarClipPlane;
}

void Camera::Awake() {
  // A NaN field differs from everything, so it is reported too. The fields themselves stay as they
  // were; the getters correct them on each use, including values set after Awake.
  if (EffectiveFieldOfView() != FieldOfView || EffectiveNear() != NearClipPlane || EffectiveFar() != FarClipPlane) {
    runtime().log().Warning("Camera on \"" + gameObject().name +
                            "\": field of view or clip planes cannot make a picture; using the nearest usable values");
  }
}

glm::mat4 Camera::viewMatrix() const {
  // The camera's pose without its scale: a scaled parent must not squash the view.
  const Transform& t = transform();
  glm::mat4 pose = glm::mat4_cast(glm::normalize(t.rotation()));
  pose[3] = glm::vec4(t.position(), 1.0f);
  return glm::inverse(pose);
}

glm::mat4 Camera::projectionMatrix() const {
  // Left-handed camera space (+Z forward) into OpenGL's clip space.
  return glm::perspectiveLH_NO(glm::radians(EffectiveFieldOfView()), aspect(), EffectiveNear(), EffectiveFar());
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
  glm::vec4 eye = viewMatrix() * glm::vec4(world, 1.0f);
  glm::vec4 clip = projectionMatrix() * eye;
  // For this projection clip.w is the depth in front of the camera, so a point level with the
  // camera would divide by zero. Points behind keep their negative w and come out mirrored;
  // callers tell them by the negative z.
  float w = std::abs(clip.w) < 1e-12f ? 1e-12f : clip.w;
  return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, eye.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  glm::vec3 v = WorldToViewportPoint(world);
  return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
  // Through the viewport point at camera-space depth z: x and y grow with the half-extent of the
  // view at that depth.
  float halfHeight = std::tan(glm::radians(EffectiveFieldOfView()) * 0.5f);
  float halfWidth = halfHeight * aspect();
  // With a 60 degree view and aspect 2, halfHeight is about 0.577 and halfWidth 1.155, so viewport
  // (1, 0.5) at depth 10 lies at about (11.55, 0, 10) in camera space.
  glm::vec3 eye{(viewport.x * 2.0f - 1.0f) * halfWidth * viewport.z, (viewport.y * 2.0f - 1.0f) * halfHeight * viewport.z,
                viewport.z};
  return glm::vec3(glm::inverse(viewMatrix()) * glm::vec4(eye, 1.0f));
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  return ViewportToWorldPoint(
      {screen.x / static_cast<float>(pixelWidth()), screen.y / static_cast<float>(pixelHeight()), screen.z});
}

ViewRay Camera::ViewportPointToRay(const glm::vec2& viewport) const {
  float nearPlane = EffectiveNear();
  // The ray starts on the near plane, not at the camera's position; a second point one unit deeper
  // through the same viewport spot gives its direction.
  glm::vec3 start = ViewportToWorldPoint({viewport, nearPlane});
  glm::vec3 further = ViewportToWorldPoint({viewport, nearPlane + 1.0f});
  return {start, glm::normalize(further - start)};
}

ViewRay Camera::ScreenPointToRay(const glm::vec2& screen) const {
  return ViewportPointToRay({screen.x / static_cast<float>(pixelWidth()), screen.y / static_cast<float>(pixelHeight())});
}

}  // namespace eng
