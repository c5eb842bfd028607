#pragma once
// What a collider's shape is, as plain data: the world builds the Bullet shape from it and rebuilds
// it whenever the description (or the object's scale) changes, so colliders never touch Bullet themselves.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

struct ShapeDesc {
  enum class Kind { Box, Sphere, Capsule, Mesh, Heightfield };
  Kind kind = Kind::Box;
  glm::vec3 center{0.0f};  // in the object's local space
  glm::vec3 size{1.0f};    // box edges; heightfield extent (x, height scale, z)
  float radius = 0.5f;
  float height = 2.0f;     // capsule: end to end, caps included
  int axis = 1;            // capsule: 0 = x, 1 = y, 2 = z
  const std::vector<glm::vec3>* vertices = nullptr;  // mesh, local space
  const std::vector<int>* triangles = nullptr;       // mesh, three indices a triangle
  const std::vector<float>* heights = nullptr;       // heightfield, row-major, resolution²
  int resolution = 0;
  uint64_t dataVersion = 0;  // bumped by the collider when its mesh or heights change

  bool operator==(const ShapeDesc& o) const {
    return kind == o.kind && center == o.center && size == o.size && radius == o.radius && height == o.height &&
           axis == o.axis && vertices == o.vertices && triangles == o.triangles && heights == o.heights &&
           resolution == o.resolution && dataVersion == o.dataVersion;
  }
};

}  // namespace eng
