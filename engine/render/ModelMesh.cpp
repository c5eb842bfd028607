/*
 * Turns glTF text into one merged triangle mesh with its bounding box, and remembers the outcome
 * for each path. ModelLibrary::Get reads the file and hands its text to ReadModel, which parses it
 * and walks the nodes with a Reader. Node accumulates transforms down the tree and passes each
 * mesh primitive to Primitive, which has View check an accessor before decoding its elements and
 * then appends to the shared output. The first failure stores a reason and unwinds through false
 * returns, and the partly filled mesh is dropped.
 */
#include "engine/render/ModelMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/TinyGltf.h"

namespace eng {

namespace {

constexpr size_t kMaxVertices = 1u << 20;  // far above any model of ours; bounds what a bad file costs
// Roots are at depth 0, so a chain of 65 nodes is accepted and the next level fails. A cycle among
// children ends the same way instead of recursing without limit.
constexpr int kMaxDepth = 64;

// A checked view of one accessor's elements inside its buffer.
struct AccessorView {
  const unsigned char* base = nullptr;
  size_t stride = 0;
  size_t count = 0;
  int componentType = 0;
  int components = 0;
  bool normalized = false;

  // Reads one component as a float. The bytes are copied with memcpy because an element may start
  // at an offset that is not aligned for its type. Integers are scaled only when the accessor says
  // they are normalized: a byte of 255 becomes 1.0 then, and 255.0 otherwise. The caller keeps
  // element below count and c below components, as neither is checked here.
  float Component(size_t element, int c) const {
    const unsigned char* p = base + element * stride;
    switch (componentType) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float v;
        std::memcpy(&v, p + 4 * c, 4);
        return v;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return normalized ? p[c] / 255.0f : p[c];
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t v;
        std::memcpy(&v, p + 2 * c, 2);
        return normalized ? v / 65535.0f : v;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        uint32_t v;
        std::memcpy(&v, p + 4 * c, 4);
        return static_cast<float>(v);
      }
      default: return 0.0f;
    }
  }
  // Any type other than byte or short is read as four bytes, so Primitive must restrict the
  // component type before calling this.
  uint32_t Index(size_t element) const {
    const unsigned char* p = base + element * stride;
    if (componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) return p[0];
    if (componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
};

class Reader {
 public:
  Reader(const tinygltf::Model& model, ModelMesh& out) : model_(model), out_(out) {}
  std::string error;

  // Adds a node's mesh under its accumulated transform, then does the same for its children. False
  // means error is set and the whole walk must stop.
  bool Node(int index, const glm::mat4& parent, int depth) {
    if (index < 0 || index >= static_cast<int>(model_.nodes.size())) return Fail("a node index is out of range");
    if (depth > kMaxDepth) return Fail("the node tree is deeper than " + std::to_string(kMaxDepth) + " (a cycle?)");
    const tinygltf::Node& node = model_.nodes[static_cast<size_t>(index)];
    glm::mat4 local(1.0f);
    // A full matrix takes the place of the separate translation, rotation and scale. glTF and glm
    // both store columns first, so the values copy straight across.
    if (node.matrix.size() == 16) {
      for (int i = 0; i < 16; ++i) glm::value_ptr(local)[i] = static_cast<float>(node.matrix[static_cast<size_t>(i)]);
    } else {
      // Each step multiplies on the right, so a point is scaled first, then rotated, then moved.
      // Another order would let the scale stretch the translation.
      if (node.translation.size() == 3) {
        local = glm::translate(local, glm::vec3(node.translation[0], node.translation[1], node.translation[2]));
      }
      if (node.rotation.size() == 4) {
        // glTF stores a quaternion as x, y, z, w, while this constructor takes w first.
        // Normalizing keeps one that is slightly off unit length from adding a scale of its own.
        glm::quat q(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                    static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2]));
        local *= glm::mat4_cast(glm::normalize(q));
      }
      if (node.scale.size() == 3) local = glm::scale(local, glm::vec3(node.scale[0], node.scale[1], node.scale[2]));
    }
    const glm::mat4 world = parent * local;
    if (node.mesh >= 0) {
      if (node.mesh >= static_cast<int>(model_.meshes.size())) return Fail("a mesh index is out of range");
      for (const tinygltf::Primitive& p : model_.meshes[static_cast<size_t>(node.mesh)].primitives) {
        if (!Primitive(p, world)) return false;
      }
    }
    for (int child : node.children) {
      if (!Node(child, world, depth + 1)) return false;
    }
    return true;
  }

 private:
  // Returns false so that a check can record its reason and leave in one statement.
  bool Fail(const std::string& why) {
    error = why;
    return false;
  }

  // Checks an accessor against its buffer view and buffer, and fills the view only once the checks
  // have passed. A wantType of 0 accepts any element type, which COLOR_0 needs because it may be
  // RGB or RGBA. The view points into the parsed model's data, so it is valid only while that
  // model lives.
  bool View(int accessorIndex, int wantType, AccessorView& view, const char* what) {
    if (accessorIndex < 0 || accessorIndex >= static_cast<int>(model_.accessors.size())) {
      return Fail(std::string(what) + ": no such accessor");
    }
    const tinygltf::Accessor& a = model_.accessors[static_cast<size_t>(accessorIndex)];
    if (a.sparse.isSparse) return Fail(std::string(what) + ": sparse accessors are not supported");
    if (wantType != 0 && a.type != wantType) return Fail(std::string(what) + ": unexpected element type");
    const int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
    const int componentSize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
    if (components <= 0 || componentSize <= 0) return Fail(std::string(what) + ": unknown component type");
    if (a.bufferView < 0 || a.bufferView >= static_cast<int>(model_.bufferViews.size())) {
      return Fail(std::string(what) + ": no buffer view");
    }
    const tinygltf::BufferView& bv = model_.bufferViews[static_cast<size_t>(a.bufferView)];
    if (bv.buffer < 0 || bv.buffer >= static_cast<int>(model_.buffers.size())) return Fail(std::string(what) + ": no buffer");
    const auto& data = model_.buffers[static_cast<size_t>(bv.buffer)].data;
    const size_t element = static_cast<size_t>(components) * static_cast<size_t>(componentSize);
    const size_t stride = bv.byteStride ? bv.byteStride : element;
    if (stride < element) return Fail(std::string(what) + ": the stride is shorter than an element");
    // Comparing the length with what remains after the offset avoids adding the two, a sum that
    // could wrap around. The first test keeps the subtraction from going below zero.
    if (bv.byteOffset > data.size() || bv.byteLength > data.size() - bv.byteOffset) {
      return Fail(std::string(what) + ": the buffer view runs past its buffer");
    }
    // This leaves room for three indices per vertex at the vertex limit: 3 x 1,048,576 = 3,145,728
    // elements.
    if (a.count > kMaxVertices * 3) return Fail(std::string(what) + ": too many elements");
    // With no elements, count - 1 would wrap around to a huge number.
    if (a.count > 0) {
      // The last element needs its own size, not a full stride. Ten 12-byte positions at a stride
      // of 32 span 9 x 32 + 12 = 300 bytes after the offset.
      const size_t span = a.byteOffset + stride * (a.count - 1) + element;
      if (a.byteOffset > bv.byteLength || span > bv.byteLength) return Fail(std::string(what) + ": runs past its buffer view");
    }
    view.base = data.data() + bv.byteOffset + a.byteOffset;
    view.stride = stride;
    view.count = a.count;
    view.componentType = a.componentType;
    view.components = components;
    view.normalized = a.normalized;
    return true;
  }

  // Appends one primitive to the merged mesh. The order matters: vertices are transformed, then
  // mirrored with their triangles rewound, and only then are missing normals computed, because
  // those follow from the final positions and winding.
  bool Primitive(const tinygltf::Primitive& p, const glm::mat4& world) {
    // A mode of -1 is tinygltf's "not set", and glTF's default mode is triangles.
    if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES) return true;  // points and lines draw nothing here
    auto attribute = [&](const char* name) {
      auto it = p.attributes.find(name);
      return it == p.attributes.end() ? -1 : it->second;
    };
    AccessorView positions, normals, colours, indices;
    if (!View(attribute("POSITION"), TINYGLTF_TYPE_VEC3, positions, "POSITION")) return false;
    if (positions.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) return Fail("POSITION: must be floats");
    const bool hasNormals = attribute("NORMAL") >= 0;
    if (hasNormals) {
      if (!View(attribute("NORMAL"), TINYGLTF_TYPE_VEC3, normals, "NORMAL")) return false;
      if (normals.count != positions.count || normals.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) {
        return Fail("NORMAL: must be one float vector per position");
      }
    }
    const bool hasColours = attribute("COLOR_0") >= 0;
    if (hasColours) {
      if (!View(attribute("COLOR_0"), 0, colours, "COLOR_0")) return false;
      if (colours.count != positions.count || (colours.components != 3 && colours.components != 4)) {
        return Fail("COLOR_0: must be one RGB or RGBA colour per position");
      }
    }
    // White leaves vertex colours unchanged when no material factor applies. Otherwise the two
    // multiply: a vertex red of 0.5 under a factor of 0.5 gives 0.25.
    glm::vec3 flat(1.0f);
    if (p.material >= 0 && p.material < static_cast<int>(model_.materials.size())) {
      const auto& factor = model_.materials[static_cast<size_t>(p.material)].pbrMetallicRoughness.baseColorFactor;
      if (factor.size() >= 3) flat = glm::vec3(factor[0], factor[1], factor[2]);
    }
    // The limit covers the merged mesh, so earlier primitives count towards it too.
    if (out_.mesh.vertices.size() + positions.count > kMaxVertices) return Fail("more than a million vertices");

    const size_t first = out_.mesh.vertices.size();
    // The inverse transpose keeps normals at right angles to surfaces under uneven scale: with x
    // scaled by 2, a normal along (1, 1, 0) turns to (0.5, 1, 0). A matrix without an inverse can
    // give values that are not finite, which the length test below replaces with straight up.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(world)));
    for (size_t i = 0; i < positions.count; ++i) {
      MeshVertex v;
      // Zero is the starting sum for the face normals added below when the file has none.
      v.normal = glm::vec3(0.0f);
      v.position = glm::vec3(world * glm::vec4(positions.Component(i, 0), positions.Component(i, 1),
                                               positions.Component(i, 2), 1.0f));
      if (hasNormals) {
        v.normal = normalMatrix * glm::vec3(normals.Component(i, 0), normals.Component(i, 1), normals.Component(i, 2));
        const float length = glm::length(v.normal);
        v.normal = length > 1e-8f && std::isfinite(length) ? v.normal / length : glm::vec3(0, 1, 0);
      }
      v.uv = glm::vec2(0.0f);
      v.color = hasColours ? glm::vec3(colours.Component(i, 0), colours.Component(i, 1), colours.Component(i, 2)) * flat
                           : flat;
      // Tested after the transform, so a coordinate that overflows through the node matrices is
      // caught as well as a bad one in the file. It would otherwise spread into the bounding box.
      if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y) || !std::isfinite(v.position.z)) {
        return Fail("POSITION: a coordinate is not a finite number");
      }
      out_.mesh.vertices.push_back(v);
    }
    const size_t count = positions.count;
    std::vector<uint32_t> tris;
    if (p.indices >= 0) {
      if (!View(p.indices, TINYGLTF_TYPE_SCALAR, indices, "indices")) return false;
      if (indices.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
          indices.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
          indices.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
        return Fail("indices: must be unsigned integers");
      }
      tris.reserve(indices.count);
      for (size_t i = 0; i < indices.count; ++i) {
        const uint32_t index = indices.Index(i);
        // The limit is this primitive's own vertex count, not the merged total, so an index cannot
        // reach another primitive's vertices.
        if (index >= count) return Fail("indices: an index is past the last vertex");
        tris.push_back(index);
      }
    } else {
      // Without indices, every three vertices in a row form a triangle.
      for (size_t i = 0; i < count; ++i) tris.push_back(static_cast<uint32_t>(i));
    }
    // Drops an incomplete last triangle: 8 indices become 6.
    tris.resize(tris.size() / 3 * 3);
    // glTF is right-handed; our frame is left-handed with the same up and forward, so the model's x is
    // mirrored into ours (its right hand stays its right hand). Mirroring turns every triangle's
    // cross(b - a, c - a) inwards, so each triangle's last two corners swap to keep our rule.
    for (size_t i = first; i < out_.mesh.vertices.size(); ++i) {
      out_.mesh.vertices[i].position.x = -out_.mesh.vertices[i].position.x;
      out_.mesh.vertices[i].normal.x = -out_.mesh.vertices[i].normal.x;
    }
    for (size_t t = 0; t + 2 < tris.size(); t += 3) std::swap(tris[t + 1], tris[t + 2]);
    // Indices count from the primitive's own first vertex. After 24 merged vertices, its index 5
    // becomes 29.
    for (uint32_t index : tris) out_.mesh.indices.push_back(static_cast<uint32_t>(first) + index);
    if (!hasNormals) {
      // One face normal per triangle, summed into its corners.
      for (size_t t = out_.mesh.indices.size() - tris.size(); t + 2 < out_.mesh.indices.size(); t += 3) {
        MeshVertex& a = out_.mesh.vertices[out_.mesh.indices[t]];
        MeshVertex& b = out_.mesh.vertices[out_.mesh.indices[t + 1]];
        MeshVertex& c = out_.mesh.vertices[out_.mesh.indices[t + 2]];
        // The cross product is as long as twice the triangle's area, so larger faces weigh more in
        // a shared corner's normal.
        const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        a.normal += n;
        b.normal += n;
        c.normal += n;
      }
      for (size_t i = first; i < out_.mesh.vertices.size(); ++i) {
        glm::vec3& n = out_.mesh.vertices[i].normal;
        const float length = glm::length(n);
        // A vertex that no triangle uses, or only triangles without area, has no usable sum and
        // gets straight up.
        n = length > 1e-12f && std::isfinite(length) ? n / length : glm::vec3(0, 1, 0);
      }
    }
    return true;
  }

  // Both are references, so the parsed model and the output must outlive the reader.
  const tinygltf::Model& model_;
  ModelMesh& out_;
};

}  // namespace

std::shared_ptr<const ModelMesh> ReadModel(std::string_view gltfText, const std::string& name, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<const ModelMesh> {
    if (error) *error = "model \"" + name + "\": " + why;
    return nullptr;
  };
  tinygltf::Model model;
  std::string err, warn;
  if (!LoadGltfText(gltfText, model, err)) return fail(err.empty() ? "not a glTF text file" : err);
  auto out = std::make_shared<ModelMesh>();
  Reader reader(model, *out);
  const glm::mat4 identity(1.0f);
  if (!model.scenes.empty()) {
    // A default scene that is unset (-1) or out of range falls back to the first scene.
    const size_t scene = model.defaultScene >= 0 && model.defaultScene < static_cast<int>(model.scenes.size())
                             ? static_cast<size_t>(model.defaultScene)
                             : 0;
    for (int node : model.scenes[scene].nodes) {
      if (!reader.Node(node, identity, 0)) return fail(reader.error);
    }
  } else {
    for (size_t i = 0; i < model.nodes.size(); ++i) {
      if (!reader.Node(static_cast<int>(i), identity, 0)) return fail(reader.error);
    }
  }
  // This also makes front() below valid, since an accepted index implies a vertex.
  if (out->mesh.indices.empty()) return fail("it has no triangles");
  // Starting from a real vertex matters: a model spanning x from 3 to 5 would otherwise get a box
  // reaching back to 0.
  out->min = out->max = out->mesh.vertices.front().position;
  for (const MeshVertex& v : out->mesh.vertices) {
    out->min = glm::min(out->min, v.position);
    out->max = glm::max(out->max, v.position);
  }
  return out;
}

std::shared_ptr<const ModelMesh> ModelLibrary::Get(const std::string& dataDir, const std::string& path,
                                                   std::string* error) {
  // The entry is added before anything is read, so a failure is remembered like a success and a
  // bad file is not opened again. The key is the path alone, so the dataDir of the first call for
  // a path decides.
  auto [it, fresh] = models_.try_emplace(path);
  Entry& entry = it->second;
  if (fresh) {
    // Testing for an empty path first keeps front() valid. Two dots are refused anywhere in the
    // path, even inside a file name such as "a..b.gltf".
    if (path.empty() || path.find("..") != std::string::npos || path.front() == '/') {
      entry.error = "model \"" + path + "\": not a path inside the data folder";
    } else {
      std::ifstream in(dataDir + "/" + path, std::ios::binary);
      if (!in) {
        entry.error = "model \"" + path + "\": no such file under " + dataDir;
      } else {
        std::ostringstream text;
        text << in.rdbuf();
        entry.model = ReadModel(text.str(), path, &entry.error);
      }
    }
  }
  // Each caller that asks for a failed path gets the stored reason; on success *error is left
  // untouched.
  if (!entry.model && error) *error = entry.error;
  return entry.model;
}

}  // namespace eng
