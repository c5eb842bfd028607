/*
 * Makes the render components known by type, so scene data can create them.
 */
#include "engine/render/Render.h"

namespace eng {

void RegisterRenderTypes() {
  RegisterType<Camera>();
  RegisterType<Light>();
  RegisterType<MeshRenderer>();
  RegisterType<PointLight>();
  RegisterType<SceneRenderSettings>();
}

}  // namespace eng
