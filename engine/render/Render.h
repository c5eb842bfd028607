#pragma once
// The render module's entry header: cameras, lights, renderers, materials and render settings as
// data, complete without a window. The window front end draws what BuildRenderView returns.
//
//   eng::RegisterRenderTypes();                         // once, before scenes name them
//   eng::Camera* cam = eng::Camera::Main(rt);
//   glm::vec3 p = cam->WorldToScreenPoint(zombie.position() + glm::vec3(0, 2, 0));
//   if (p.z > 0) DrawHealthBar(p.x, p.y);               // pixels from the bottom-left
//   eng::RenderWorld::Of(rt).settings.FogColor = sky;   // fog, ambient, sky tint per device
//   renderer->SetEnabled(false);                         // hide without destroying

#include "engine/render/Camera.h"
#include "engine/render/HeightField.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PointLight.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderView.h"
#include "engine/render/RenderWorld.h"

namespace eng {

// Registers Camera, Light, MeshRenderer, PointLight and SceneRenderSettings for scene data.
void RegisterRenderTypes();

}  // namespace eng
