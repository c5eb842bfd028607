/*
 * Works out what a renderer is drawn with: its material, its model and the bounds of its shape.
 * The LocalBounds overloads give a box in object space, and WorldBounds carries that box through
 * the object's transform into a sphere. Shared materials and models come from the libraries that
 * RenderWorld holds. Because model() keeps its last result in mutable members, a const call such
 * as WorldBounds may read a file and log.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/ModelMesh.h"
#include "engine/render/RenderWorld.h"
#include "engine/runtime/Runtime.h"

namespace eng {

eng::Material* Renderer::SharedMaterial() const {
  if (Material.empty()) return nullptr;
  eng::Material initial;
  // This look counts only when the name is new; an existing material keeps its own colour and
  // texture.
  initial.color = MaterialColor;
  initial.texture = Texture;
  return &RenderWorld::Of(runtime()).materials.Get(Material, initial);
}

eng::Material Renderer::ResolvedMaterial() const {
  if (eng::Material* shared = SharedMaterial()) return *shared;
  eng::Material own;
  own.color = MaterialColor;
  own.texture = Texture;
  return own;
}

void MeshRenderer::Awake() {
  if (Mesh == MeshKind::Model) {
    model();  // a model that cannot be read is reported as the scene loads, not at first sight
    return;
  }
  if (Mesh != MeshKind::HeightField) return;
  std::string problem = Terrain.Problem();
  if (!problem.empty()) {
    runtime().log().Warning("MeshRenderer on \"" + gameObject().name + "\": " + problem + "; drawing flat ground");
  }
}

const ModelMesh* MeshRenderer::model() const {
  if (Mesh != MeshKind::Model) return nullptr;
  // The flag tells "never tried" from "tried with an empty path". Recording the path before
  // loading means a bad one is logged once by this renderer, not on every call.
  if (!modelTried_ || modelRead_ != Model) {
    modelTried_ = true;
    modelRead_ = Model;
    std::string error;
    model_ = RenderWorld::Of(runtime()).models.Get(runtime().dataDir(), Model, &error);
    if (!model_) runtime().log().Warning("MeshRenderer on \"" + gameObject().name + "\": " + error + "; drawing a cube");
  }
  return model_.get();
}

void LocalBounds(MeshKind kind, const HeightField* terrain, glm::vec3& min, glm::vec3& max) {
  switch (kind) {
    case MeshKind::Cube:
    case MeshKind::Sphere:
      min = glm::vec3(-0.5f);
      max = glm::vec3(0.5f);
      return;
    case MeshKind::Capsule:
    case MeshKind::Cylinder:
      min = {-0.5f, -1.0f, -0.5f};
      max = {0.5f, 1.0f, 0.5f};
      return;
    case MeshKind::Plane:
      min = {-5.0f, 0.0f, -5.0f};
      max = {5.0f, 0.0f, 5.0f};
      return;
    case MeshKind::Model:
      min = glm::vec3(-0.5f);
      max = glm::vec3(0.5f);
      return;
    case MeshKind::HeightField: {
      min = glm::vec3(0.0f);
      max = glm::vec3(0.0f);
      if (terrain && terrain->Problem().empty()) {
        max = terrain->Size;
        // Only the highest sample is sought, so the box starts at 0. Heights of 0.2 and 0.5 with
        // Size.y 10 give max.y 5.
        float top = 0.0f;
        for (float h : terrain->Heights) top = std::max(top, h);
        max.y = terrain->Heights.empty() ? 0.0f : top * terrain->Size.y;
      }
      return;
    }
  }
  min = max = glm::vec3(0.0f);
}

void LocalBounds(const MeshRenderer& renderer, glm::vec3& min, glm::vec3& max) {
  // A model that did not load falls through to the kind's unit box, which fits the cube drawn in
  // its place.
  if (renderer.Mesh == MeshKind::Model && renderer.model()) {
    min = renderer.model()->min;
    max = renderer.model()->max;
    return;
  }
  LocalBounds(renderer.Mesh, &renderer.Terrain, min, max);
}

BoundingSphere MeshRenderer::WorldBounds() const {
  glm::vec3 lo, hi;
  LocalBounds(*this, lo, hi);
  glm::mat4 m = transform().localToWorldMatrix();
  glm::vec3 center = glm::vec3(m * glm::vec4((lo + hi) * 0.5f, 1.0f));
  // Each corner is the centre plus the matrix's columns times the half extents; with the columns at
  // right angles (a transform tree without shear) their lengths give the corner's distance exactly.
  glm::vec3 half = (hi - lo) * 0.5f;
  // A unit cube scaled by 2 has half extents of 0.5 and columns of length 2, so reach is (1, 1, 1)
  // and the radius about 1.73.
  glm::vec3 reach{glm::length(glm::vec3(m[0])) * half.x, glm::length(glm::vec3(m[1])) * half.y,
                  glm::length(glm::vec3(m[2])) * half.z};
  return {center, glm::length(reach)};
}

}  // namespace eng
