#pragma once
// Draws what a camera sees (a RenderView) with one lit, fogged shader: the sky or the camera's
// clear colour, then every item with its material's colour and texture, lit by the sun's direction
// and colour, the ambient light and the view's few point lights (a glowing item shows its colour
// whatever the light), faded into the fog colour by distance. Colours with an alpha
// below one are drawn see-through, after everything solid.

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/RenderView.h"
#include "engine/window/GlShader.h"
#include "engine/window/GpuMesh.h"
#include "engine/window/TextureCache.h"

namespace eng {

class SceneRenderer {
 public:
  // False (with the reason) when the shader does not build on this driver.
  bool Init(std::string* error);
  // Clears as the view asks and draws its items into the current viewport.
  void Draw(const RenderView& view, TextureCache& textures);
  int drawCalls() const { return drawCalls_; }

 private:
  const GpuMesh& MeshFor(const DrawItem& item);
  void DrawItemNow(const DrawItem& item, TextureCache& textures);
  void SetPointLights(const RenderView& view);

  GlShader shader_;
  GLint uModel_ = -1, uViewProjection_ = -1, uNormalMatrix_ = -1, uColor_ = -1, uTexture_ = -1, uLightDirection_ = -1,
        uLightColor_ = -1, uAmbient_ = -1, uCamera_ = -1, uFogColor_ = -1, uFog_ = -1, uFogMode_ = -1,
        uGlow_ = -1, uPointCount_ = -1, uPointPosition_ = -1, uPointColor_ = -1, uPointRange_ = -1;
  std::map<MeshKind, std::unique_ptr<GpuMesh>> primitives_;
  // Models by their device-wide mesh (the device keeps every model it has read until it ends).
  std::map<const ModelMesh*, std::unique_ptr<GpuMesh>> models_;
  struct Terrain {
    uint64_t fingerprint = 0;
    uint64_t lastDrawn = 0;
    std::unique_ptr<GpuMesh> mesh;
  };
  std::unordered_map<uint64_t, Terrain> terrains_;  // by renderer instance id
  int drawCalls_ = 0;
  uint64_t frame_ = 0;
};

}  // namespace eng
