#pragma once
// Renderers: what makes an object visible.
//
// A renderer is drawn while it is enabled and its object is active; switching renderers off is how
// the game hides a held item or a dead body without destroying it. Its look is its own Color and
// Texture, or, when Material names one, the device's shared material of that name.
//
// A MeshRenderer draws a primitive shape built in code. Unit sizes before the object's scale: cube
// 1 x 1 x 1, sphere 1 across, capsule and cylinder 1 across and 2 tall, all centred on the origin;
// plane 10 x 10 facing up; a height field spans its grid from the origin. A Model draws the glTF
// file its Model field names (a path under the data folder) at the size it was made; one that cannot
// be read is logged and drawn as a cube.

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/render/HeightField.h"
#include "engine/render/Material.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"

namespace eng {

enum class MeshKind { Cube, Sphere, Capsule, Cylinder, Plane, HeightField, Model };

struct ModelMesh;

// A sphere that holds a renderer's whole shape, in world space.
struct BoundingSphere {
  glm::vec3 center{0.0f};
  float radius = 0.0f;
};

class Renderer : public Behaviour {
 public:
  VK_COMPONENT(Renderer)
  Color MaterialColor;
  TextureAsset Texture;
  std::string Material;  // a shared material's name; empty to use MaterialColor and Texture

  static void Describe(auto& t) {
    t.Field("Color", &Renderer::MaterialColor);
    t.Field("Texture", &Renderer::Texture);
    t.Field("Material", &Renderer::Material);
  }

  // The look this renderer is drawn with this frame.
  eng::Material ResolvedMaterial() const;
  // The shared material it names, made from its own look when it does not exist yet; null when it
  // names none. Changing it changes every renderer that shares it.
  eng::Material* SharedMaterial() const;

  virtual BoundingSphere WorldBounds() const = 0;
};

class MeshRenderer : public Renderer {
 public:
  VK_COMPONENT(MeshRenderer)
  MeshKind Mesh = MeshKind::Cube;
  HeightField Terrain;  // the grid of a HeightField mesh
  std::string Model;    // the glTF file of a Model mesh
  // How much of its colour shows whatever the light: 1 for a flame or a lamp, which light
  // themselves; 0 for everything lit by the sun and the lights around it.
  float Glow = 0.0f;

  static void Describe(auto& t) {
    Renderer::Describe(t);
    t.Field("Mesh", &MeshRenderer::Mesh);
    t.Field("Terrain", &MeshRenderer::Terrain);
    t.Field("Model", &MeshRenderer::Model);
    t.Field("Glow", &MeshRenderer::Glow);
  }

  void Awake() override;
  BoundingSphere WorldBounds() const override;
  // The model a Model mesh draws, read when first needed (and again when Model changes); null for
  // other kinds or a model that cannot be read.
  const ModelMesh* model() const;

 private:
  mutable std::shared_ptr<const ModelMesh> model_;
  mutable std::string modelRead_;  // the path model_ was read from
  mutable bool modelTried_ = false;
};

// The box a mesh kind fills in its object's space (a height field's comes from its grid).
void LocalBounds(MeshKind kind, const HeightField* terrain, glm::vec3& min, glm::vec3& max);
// A renderer's own box: its model's for a Model, else its kind's.
void LocalBounds(const MeshRenderer& renderer, glm::vec3& min, glm::vec3& max);

}  // namespace eng

VK_ENUM_NAMES(eng::MeshKind, "Cube", "Sphere", "Capsule", "Cylinder", "Plane", "HeightField", "Model")
