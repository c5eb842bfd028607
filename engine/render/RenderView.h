#pragma once
// What one camera sees this frame, as plain data: the front end draws it, tests read it.
//
// Building a view picks the renderers that are enabled on active objects, drops those wholly
// outside the camera's view or beyond the draw distance (the smaller of the settings' draw
// distance and the camera's far plane) and those scaled to nothing, and resolves each one's
// material.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"

namespace eng {

class Runtime;

struct DrawItem {
  const MeshRenderer* renderer = nullptr;  // valid until the next frame step
  MeshKind mesh = MeshKind::Cube;
  glm::mat4 model{1.0f};
  Color color;
  std::string texture;  // path under the data folder, empty for none
  float distance = 0;   // from the camera to the renderer's bounds' centre
  float glow = 0;       // 0..1: how much of the colour shows unlit
};

// A point light as the frame draws it.
struct PointLightItem {
  glm::vec3 position{0.0f};
  glm::vec3 radiance{0.0f};
  float range = 0;
  float distance = 0;  // from the camera
};

struct RenderView {
  // The point lights a frame draws: the nearest to the camera of those whose reach is in view.
  static constexpr int kMaxPointLights = 4;

  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::vec3 cameraPosition{0.0f};
  CameraClear clear = CameraClear::Sky;
  Color clearColor;  // the sky tint for sky cameras, else the camera's background colour
  bool hasLight = false;
  glm::vec3 lightDirection{0.0f, -1.0f, 0.0f};
  glm::vec3 lightColor{0.0f};
  RenderSettings settings;
  float drawDistance = 0;
  std::vector<DrawItem> items;
  std::vector<PointLightItem> pointLights;  // nearest first, at most kMaxPointLights
  int culled = 0;  // renderers that were candidates but fell outside the view or the distance
};

RenderView BuildRenderView(Runtime& rt, const Camera& camera);

// True when the sphere is at least partly inside the clip volume of `viewProjection`.
bool SphereInFrustum(const glm::mat4& viewProjection, const BoundingSphere& sphere);

}  // namespace eng
