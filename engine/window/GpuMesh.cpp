/*
 * Uploads a mesh once in the constructor and draws it from GPU memory afterwards. The vertex array
 * remembers the buffers and attribute layout, so Draw only has to bind it. The GL calls, those in
 * the destructor included, need a current context.
 */
#include "engine/window/GpuMesh.h"

#include <cstddef>

namespace eng {

GpuMesh::GpuMesh(const MeshData& mesh) : indexCount_(static_cast<GLsizei>(mesh.indices.size())) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
               mesh.vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  // Each attribute reads from the buffer bound to GL_ARRAY_BUFFER at the time of the call, so vbo_
  // must still be bound; offset is a byte position within one MeshVertex.
  auto attribute = [](GLuint slot, GLint size, size_t offset) {
    glEnableVertexAttribArray(slot);
    glVertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<const void*>(offset));
  };
  attribute(kPosition, 3, offsetof(MeshVertex, position));
  attribute(kNormal, 3, offsetof(MeshVertex, normal));
  attribute(kUv, 2, offsetof(MeshVertex, uv));
  attribute(kColor, 3, offsetof(MeshVertex, color));
  // The index buffer binding belongs to the vertex array, so unbinding the array keeps later
  // element buffer bindings out of this mesh.
  glBindVertexArray(0);
}

GpuMesh::~GpuMesh() {
  glDeleteBuffers(1, &ibo_);
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void GpuMesh::Draw() const {
  glBindVertexArray(vao_);
  glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr);
}

}  // namespace eng
