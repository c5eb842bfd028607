#pragma once
// A mesh uploaded to the GPU: one vertex array with positions, normals, picture coordinates
// and colours.

#include "engine/render/PrimitiveMesh.h"
#include "engine/window/Gl.h"

namespace eng {

class GpuMesh {
 public:
  explicit GpuMesh(const MeshData& mesh);
  ~GpuMesh();
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;
  void Draw() const;

  // Attribute slots the scene shader declares.
  static constexpr GLuint kPosition = 0, kNormal = 1, kUv = 2, kColor = 3;

 private:
  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
  GLsizei indexCount_ = 0;
};

}  // namespace eng
