/*
 * Lends its vertex and index arrays to the shape description by pointer, with a version that
 * SetMesh raises to mark new data.
 */
#include "engine/physics/MeshCollider.h"

namespace eng {

void MeshCollider::SetMesh(std::vector<glm::vec3> vertices, std::vector<int> triangles) {
  Vertices = std::move(vertices);
  Triangles = std::move(triangles);
  ShapeChanged();
}

ShapeDesc MeshCollider::Shape() const {
  ShapeDesc s;
  s.kind = ShapeDesc::Kind::Mesh;
  s.vertices = &Vertices;
  s.triangles = &Triangles;
  s.dataVersion = dataVersion();
  return s;
}

}  // namespace eng
