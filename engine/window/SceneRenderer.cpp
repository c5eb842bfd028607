/*
 * Turns a RenderView into GL draws. Draw clears, sets the state and uniforms shared by the whole
 * view, then sends the items through DrawItemNow, which sets what differs per item and asks
 * MeshFor for the GPU mesh. MeshFor builds meshes on first need and caches them: primitives by
 * kind, models by pointer, terrain by renderer instance id. Init must succeed before the first
 * Draw, since it builds the shader and looks up its uniforms. frame_ counts Draw calls and gives
 * terrain meshes their age.
 */
#include "engine/window/SceneRenderer.h"

#include <algorithm>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/ModelMesh.h"

namespace eng {

namespace {

// GLSL shared by 3.30 core and ES 3.00. The fog formulae match FogVisibility in RenderSettings.cpp.
constexpr const char* kVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 aColor;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec3 vColor;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProjection * world;
}
)";

// Glow mixes the lit colour back towards the unlit one, and fog comes last so that glowing
// surfaces fade too. A point light of range 10 at distance 5 has fade 0.5, so a face turned
// straight at it gets 0.5 * 0.5 = 0.25 of its colour. Linear fog from 10 to 50 at distance 20
// leaves (50 - 20) / 40 = 0.75 visible. The array size 4 is written separately from
// RenderView::kMaxPointLights, so look at both when changing either.
constexpr const char* kFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec3 vColor;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCamera;
uniform vec3 uFogColor;
uniform vec3 uFog;      // density, start, end
uniform int uFogMode;   // -1 off, 0 linear, 1 exponential, 2 exponential squared
uniform float uGlow;    // 0..1 of the colour shown unlit
uniform int uPointCount;
uniform vec3 uPointPosition[4];
uniform vec3 uPointColor[4];
uniform float uPointRange[4];
out vec4 fragColor;
void main() {
  vec4 base = uColor * texture(uTexture, vUv) * vec4(vColor, 1.0);
  vec3 n = normalize(vNormal);
  float diffuse = max(dot(n, -uLightDirection), 0.0);
  vec3 light = uAmbient + uLightColor * diffuse;
  for (int i = 0; i < 4; ++i) {
    if (i >= uPointCount) break;
    vec3 toLight = uPointPosition[i] - vWorld;
    float reach = length(toLight);
    float fade = clamp(1.0 - reach / uPointRange[i], 0.0, 1.0);
    // Faces towards the light take most of it; the rest still glows a little, as from a flicker.
    float facing = reach > 0.0001 ? max(dot(n, toLight / reach), 0.0) : 1.0;
    light += uPointColor[i] * fade * fade * (0.25 + 0.75 * facing);
  }
  vec3 lit = mix(base.rgb * light, base.rgb, uGlow);
  float d = length(vWorld - uCamera);
  float visible = 1.0;
  if (uFogMode == 0) {
    float span = uFog.z - uFog.y;
    visible = span > 0.0 ? (uFog.z - d) / span : (d < uFog.z ? 1.0 : 0.0);
  } else if (uFogMode == 1) {
    visible = exp(-uFog.x * d);
  } else if (uFogMode == 2) {
    float k = uFog.x * d;
    visible = exp(-k * k);
  }
  visible = clamp(visible, 0.0, 1.0);
  fragColor = vec4(mix(uFogColor, lit, visible), base.a);
}
)";

}  // namespace

bool SceneRenderer::Init(std::string* error) {
  if (!shader_.Build(kVertex, kFragment, error)) return false;
  uModel_ = shader_.Uniform("uModel");
  uViewProjection_ = shader_.Uniform("uViewProjection");
  uNormalMatrix_ = shader_.Uniform("uNormalMatrix");
  uColor_ = shader_.Uniform("uColor");
  uTexture_ = shader_.Uniform("uTexture");
  uLightDirection_ = shader_.Uniform("uLightDirection");
  uLightColor_ = shader_.Uniform("uLightColor");
  uAmbient_ = shader_.Uniform("uAmbient");
  uCamera_ = shader_.Uniform("uCamera");
  uFogColor_ = shader_.Uniform("uFogColor");
  uFog_ = shader_.Uniform("uFog");
  uFogMode_ = shader_.Uniform("uFogMode");
  uGlow_ = shader_.Uniform("uGlow");
  uPointCount_ = shader_.Uniform("uPointCount");
  uPointPosition_ = shader_.Uniform("uPointPosition");
  uPointColor_ = shader_.Uniform("uPointColor");
  uPointRange_ = shader_.Uniform("uPointRange");
  return true;
}

// An item that asks for a model but has none falls back to a cube. The reference holds only until
// its cache entry is rebuilt or erased, so draw with it straight away.
const GpuMesh& SceneRenderer::MeshFor(const DrawItem& item) {
  if (item.mesh == MeshKind::HeightField && item.renderer) {
    Terrain& t = terrains_[item.renderer->InstanceId()];
    // Draw drops terrain whose stamp is more than 600 Draw calls old: stamped at 100, it survives
    // call 700 and goes in call 701. Several views drawn per screen frame age it faster.
    t.lastDrawn = frame_;
    // Taken on each draw so that edited terrain data is noticed; a matching value keeps the mesh
    // already built.
    uint64_t fingerprint = item.renderer->Terrain.Fingerprint();
    if (!t.mesh || t.fingerprint != fingerprint) {
      t.mesh = std::make_unique<GpuMesh>(BuildHeightFieldMesh(item.renderer->Terrain));
      t.fingerprint = fingerprint;
    }
    return *t.mesh;
  }
  if (item.mesh == MeshKind::Model && item.renderer && item.renderer->model()) {
    const ModelMesh* model = item.renderer->model();
    auto& slot = models_[model];
    if (!slot) slot = std::make_unique<GpuMesh>(model->mesh);
    return *slot;
  }
  const MeshKind kind = item.mesh == MeshKind::Model ? MeshKind::Cube : item.mesh;
  auto& slot = primitives_[kind];
  if (!slot) slot = std::make_unique<GpuMesh>(BuildPrimitiveMesh(kind));
  return *slot;
}

// Relies on Draw having bound the shader, selected texture unit 0 and enabled culling.
void SceneRenderer::DrawItemNow(const DrawItem& item, TextureCache& textures) {
  // A mirrored object (an odd number of negative scales) turns its triangles around on screen.
  bool mirrored = glm::determinant(glm::mat3(item.model)) < 0.0f;
  glFrontFace(mirrored ? GL_CCW : GL_CW);
  // Planes and terrain are seen from one side only in play, but a flat shape seen from below
  // should not vanish: draw them two-sided.
  bool flat = item.mesh == MeshKind::Plane || item.mesh == MeshKind::HeightField;
  if (flat) glDisable(GL_CULL_FACE);
  glUniformMatrix4fv(uModel_, 1, GL_FALSE, glm::value_ptr(item.model));
  // The inverse transpose keeps normals at right angles to their surface under uneven scale. With
  // scale (2, 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0); the fragment shader restores its
  // length.
  glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
  glUniformMatrix3fv(uNormalMatrix_, 1, GL_FALSE, glm::value_ptr(normalMatrix));
  glUniform4f(uColor_, item.color.r, item.color.g, item.color.b, item.color.a);
  glUniform1f(uGlow_, item.glow);
  glBindTexture(GL_TEXTURE_2D, textures.Get(item.texture));
  MeshFor(item).Draw();
  if (flat) glEnable(GL_CULL_FACE);
  ++drawCalls_;
}

void SceneRenderer::SetPointLights(const RenderView& view) {
  constexpr int kMax = RenderView::kMaxPointLights;
  glm::vec3 positions[kMax]{}, colors[kMax]{};
  float ranges[kMax]{};
  // Keeps the first kMax lights in the view's order and ignores the rest. Unused slots stay zero,
  // and the shader stops at uPointCount before reading them.
  const int count = std::min<int>(kMax, static_cast<int>(view.pointLights.size()));
  for (int i = 0; i < count; ++i) {
    positions[i] = view.pointLights[i].position;
    colors[i] = view.pointLights[i].radiance;
    ranges[i] = view.pointLights[i].range;
  }
  glUniform1i(uPointCount_, count);
  glUniform3fv(uPointPosition_, kMax, glm::value_ptr(positions[0]));
  glUniform3fv(uPointColor_, kMax, glm::value_ptr(colors[0]));
  glUniform1fv(uPointRange_, kMax, ranges);
}

void SceneRenderer::Draw(const RenderView& view, TextureCache& textures) {
  drawCalls_ = 0;
  ++frame_;
  GLbitfield clear = GL_DEPTH_BUFFER_BIT;
  // A depth-only view keeps the colours already in the framebuffer, so it can be drawn over
  // another view.
  if (view.clear != CameraClear::DepthOnly) {
    glClearColor(view.clearColor.r, view.clearColor.g, view.clearColor.b, 1.0f);
    clear |= GL_COLOR_BUFFER_BIT;
  }
  // glClear obeys the depth mask, so depth writes must be on first or the old depths would remain.
  glDepthMask(GL_TRUE);
  glClear(clear);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Our meshes put cross(b - a, c - a) outwards, which is clockwise on screen in our left-handed frame.
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
  glDisable(GL_BLEND);

  shader_.Use();
  glm::mat4 viewProjection = view.projection * view.view;
  glUniformMatrix4fv(uViewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
  // Without a light the black colour cancels the sun term, and the direction is just a valid
  // filler.
  glm::vec3 light = view.hasLight ? view.lightDirection : glm::vec3(0, -1, 0);
  glm::vec3 lightColor = view.hasLight ? view.lightColor : glm::vec3(0);
  glUniform3fv(uLightDirection_, 1, glm::value_ptr(light));
  glUniform3fv(uLightColor_, 1, glm::value_ptr(lightColor));
  const RenderSettings& s = view.settings;
  glUniform3f(uAmbient_, s.AmbientLight.r, s.AmbientLight.g, s.AmbientLight.b);
  glUniform3fv(uCamera_, 1, glm::value_ptr(view.cameraPosition));
  glUniform3f(uFogColor_, s.FogColor.r, s.FogColor.g, s.FogColor.b);
  glUniform3f(uFog_, s.FogDensity, s.FogStart, s.FogEnd);
  // Mode's number goes straight to the shader and has to agree with the uFogMode branches. -1
  // matches none of them, which leaves full visibility.
  glUniform1i(uFogMode_, s.Fog ? static_cast<int>(s.Mode) : -1);
  glUniform1i(uTexture_, 0);
  glActiveTexture(GL_TEXTURE0);
  SetPointLights(view);

  // Opaque surfaces first; see-through ones after, farthest first, blended over what is behind
  // them without hiding each other.
  std::vector<const DrawItem*> seeThrough;
  for (const DrawItem& item : view.items) {
    if (item.color.a < 0.999f) {
      seeThrough.push_back(&item);
    } else {
      DrawItemNow(item, textures);
    }
  }
  if (!seeThrough.empty()) {
    // A stable sort keeps items at equal distance in the view's order.
    std::stable_sort(seeThrough.begin(), seeThrough.end(),
                     [](const DrawItem* a, const DrawItem* b) { return a->distance > b->distance; });
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Depth testing stays on, so solid items in front still hide these.
    glDepthMask(GL_FALSE);
    for (const DrawItem* item : seeThrough) DrawItemNow(*item, textures);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glBindVertexArray(0);
  // Terrain of destroyed renderers goes once it has not been drawn for a while (a culled one
  // comes back soon and should not be rebuilt).
  std::erase_if(terrains_, [this](const auto& entry) { return entry.second.lastDrawn + 600 < frame_; });
}

}  // namespace eng
