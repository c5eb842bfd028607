#pragma once
// Triangle meshes for the primitive shapes, built in code so the game needs no model files.
//
// Every triangle is wound so that cross(b - a, c - a) points out of the shape (towards the side its
// normals face). Seen through a camera of our left-handed frame that is clockwise on screen; the
// window front end sets its front-face rule to match.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/HeightField.h"
#include "engine/render/MeshRenderer.h"

namespace eng {

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec2 uv;
  glm::vec3 color{1.0f};  // multiplies the renderer's colour: a model's own paint, white for primitives
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // three per triangle
  size_t TriangleCount() const { return indices.size() / 3; }
};

// The shape of `kind` in the unit sizes MeshRenderer documents; `detail` is the number of segments
// around round shapes (at least 6). A HeightField kind here is a flat 2 x 2 grid: use BuildHeightField; a
// Model kind is a cube (models come from ReadModel).
MeshData BuildPrimitiveMesh(MeshKind kind, int detail = 24);
// The terrain grid; an unusable grid (see HeightField::Problem) gives flat ground of its size.
MeshData BuildHeightFieldMesh(const HeightField& field);

}  // namespace eng
