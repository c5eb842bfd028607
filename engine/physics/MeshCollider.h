#pragma once
// A static triangle mesh (level geometry, props that never move under a body). Vertices are in the
// object's local space; Triangles holds three vertex indices per triangle. Under a moving body the
// mesh is refused: Bullet's concave meshes only collide as static or kinematic shapes.

#include <vector>

#include "engine/physics/Collider.h"
#include "engine/scene/Types.h"

namespace eng {

class MeshCollider : public Collider {
 public:
  VK_COMPONENT(MeshCollider)
  std::vector<glm::vec3> Vertices;
  std::vector<int> Triangles;

  // Replaces the mesh at run time; the world rebuilds the shape on its next step.
  void SetMesh(std::vector<glm::vec3> vertices, std::vector<int> triangles);

  ShapeDesc Shape() const override;
  static void Describe(auto& t) {
    Collider::Describe(t);
    t.Field("Vertices", &MeshCollider::Vertices);
    t.Field("Triangles", &MeshCollider::Triangles);
  }
};

}  // namespace eng
