// Bullet shapes from collider descs, with the checks that keep bad sizes and broken meshes out.
#include <cmath>
#include <string>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "engine/physics/BulletBridge.h"
#include "engine/runtime/Log.h"

namespace eng::physics_detail {

// Builds a Bullet shape in a ColliderSlot from a ShapeDesc and the object's scale, and turns built
// slots back into triangles. BuildShape drops the slot's old shape and then builds by kind; a bad
// value is logged through Refuse and returns false with slot.shape left null. Mesh and heightfield
// shapes read the slot's own scaled copies in place, so those vectors must outlive the shape and
// stay unresized. AppendTriangles reads the same copies, not the collider's data.
bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

namespace {

// Returns false in every case, so a check can log and fail in one return statement.
bool Refuse(Log& log, const char* who, const std::string& why) {
  log.Warning(std::string("physics: collider on \"") + who + "\" refused: " + why);
  return false;
}

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// BuildShape has already ruled out null vertex and triangle pointers. The scale keeps its sign
// here, so a negative one mirrors the mesh.
bool BuildMesh(ColliderSlot& slot, const ShapeDesc& desc, const glm::vec3& scale, Log& log, const char* who) {
  const auto& verts = *desc.vertices;
  const auto& tris = *desc.triangles;
  if (tris.empty() || tris.size() % 3 != 0) return Refuse(log, who, "mesh triangle list is empty or not a multiple of 3");
  slot.meshVertices.clear();
  slot.meshIndices.clear();
  for (const auto& v : verts) {
    if (!Finite(v)) return Refuse(log, who, "mesh has a vertex that is not a finite number");
    slot.meshVertices.push_back(v * scale);
  }
  for (size_t i = 0; i < tris.size(); i += 3) {
    int a = tris[i], b = tris[i + 1], c = tris[i + 2];
    int n = static_cast<int>(verts.size());
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) return Refuse(log, who, "mesh index out of range");
    // The cross product's length is twice the scaled triangle's area. Legs of 0.0005 give a
    // squared length of 6.25e-14 and are dropped; legs of 0.01 give 1e-8 and stay.
    glm::vec3 e = glm::cross(slot.meshVertices[b] - slot.meshVertices[a], slot.meshVertices[c] - slot.meshVertices[a]);
    if (glm::dot(e, e) <= 1e-12f) continue;  // a sliver has no surface to hit
    slot.meshIndices.insert(slot.meshIndices.end(), {a, b, c});
  }
  if (slot.meshIndices.empty()) return Refuse(log, who, "mesh has only degenerate triangles");
  // Stores pointers into the slot's vectors, not copies. The cast reads each glm::vec3 as three
  // packed btScalars, so btScalar must be float.
  slot.mesh = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(slot.meshIndices.size() / 3), slot.meshIndices.data(), static_cast<int>(3 * sizeof(int)),
      static_cast<int>(slot.meshVertices.size()), reinterpret_cast<btScalar*>(slot.meshVertices.data()),
      static_cast<int>(sizeof(glm::vec3)));
  slot.shape = std::make_unique<btBvhTriangleMeshShape>(slot.mesh.get(), true);
  return true;
}

bool BuildHeightfield(ColliderSlot& slot, const ShapeDesc& desc, const glm::vec3& scale, Log& log, const char* who) {
  const int res = desc.resolution;
  if (res < 2 || res > 4097) return Refuse(log, who, "terrain resolution must be 2..4097");
  if (!desc.heights || desc.heights->size() != static_cast<size_t>(res) * res) {
    return Refuse(log, who, "terrain needs resolution x resolution height samples");
  }
  glm::vec3 size = desc.size * glm::abs(scale);
  // Written as !(x > 0) so that NaN fails too. A height scale of zero is allowed and gives flat
  // ground.
  if (!(size.x > 0.0f) || !(size.z > 0.0f) || !(size.y >= 0.0f) || !Finite(size)) {
    return Refuse(log, who, "terrain size must be positive");
  }
  slot.heights.resize(desc.heights->size());
  float lo = 0.0f, hi = 0.0f;
  for (size_t i = 0; i < slot.heights.size(); ++i) {
    float h = (*desc.heights)[i];
    if (!std::isfinite(h)) return Refuse(log, who, "terrain height is not a finite number");
    slot.heights[i] = h * size.y;
    // Starts from the first sample, not from zero, so heights between 3 and 5 give exactly that
    // range.
    lo = i == 0 ? slot.heights[i] : std::min(lo, slot.heights[i]);
    hi = i == 0 ? slot.heights[i] : std::max(hi, slot.heights[i]);
  }
  if (hi - lo < 1e-4f) hi = lo + 1e-4f;  // Bullet needs a non-empty height range
  auto shape = std::make_unique<btHeightfieldTerrainShape>(res, res, slot.heights.data(), lo, hi, 1, false);
  // The samples already include size.y, so y stays at 1 while x and z take the grid step: 100
  // across with 5 samples is 4 cells of 25.
  shape->setLocalScaling(btVector3(size.x / (res - 1), 1.0f, size.z / (res - 1)));
  // Bullet centres the field on its bounds; ours starts at the object's position.
  slot.shapeOffset = glm::vec3(size.x * 0.5f, (lo + hi) * 0.5f, size.z * 0.5f);
  slot.shape = std::move(shape);
  return true;
}

}  // namespace

bool BuildShape(ColliderSlot& slot, const ShapeDesc& desc, const glm::vec3& scale, Log& log, const char* who) {
  // The shape goes before the mesh data because a mesh shape points into it.
  slot.shape.reset();
  slot.mesh.reset();
  slot.shapeOffset = glm::vec3(0.0f);
  if (!Finite(desc.center) || !Finite(scale)) return Refuse(log, who, "centre or scale is not a finite number");
  const glm::vec3 s = glm::abs(scale);
  switch (desc.kind) {
    case ShapeDesc::Kind::Box: {
      glm::vec3 half = desc.size * s * 0.5f;
      if (!Finite(desc.size) || desc.size.x < 0 || desc.size.y < 0 || desc.size.z < 0) {
        return Refuse(log, who, "box size must be finite and not negative");
      }
      slot.shape = std::make_unique<btBoxShape>(ToBt(half));
      // Bullet keeps a collision margin inside boxes; thin boxes need a thinner margin.
      float smallest = std::min(half.x, std::min(half.y, half.z));
      // Half the smallest half extent, held between 1e-4 and 0.04: a half thickness of 0.01 gets
      // 0.005, a unit cube gets 0.04.
      slot.shape->setMargin(std::min(0.04f, std::max(smallest * 0.5f, 1e-4f)));
      return true;
    }
    case ShapeDesc::Kind::Sphere: {
      if (!std::isfinite(desc.radius) || desc.radius < 0) return Refuse(log, who, "sphere radius must not be negative");
      // A sphere cannot stretch, so the largest axis scale wins: radius 0.5 at scale (1, 3, 2)
      // becomes 1.5.
      float r = desc.radius * std::max(s.x, std::max(s.y, s.z));
      slot.shape = std::make_unique<btSphereShape>(std::max(r, 1e-4f));
      return true;
    }
    case ShapeDesc::Kind::Capsule: {
      if (!std::isfinite(desc.radius) || !std::isfinite(desc.height) || desc.radius < 0 || desc.height < 0) {
        return Refuse(log, who, "capsule radius and height must not be negative");
      }
      // Must come before s[desc.axis], which would otherwise index outside the vector.
      if (desc.axis < 0 || desc.axis > 2) return Refuse(log, who, "capsule direction must be 0, 1 or 2");
      float along = s[desc.axis];
      float across = desc.axis == 0 ? MaxAbs(s.y, s.z) : desc.axis == 1 ? MaxAbs(s.x, s.z) : MaxAbs(s.x, s.y);
      float r = std::max(desc.radius * across, 1e-4f);
      // Bullet wants only the part between the caps: height 2 with radius 0.5 leaves 1. If the
      // caps alone exceed the height, this is 0 and the result is a sphere of radius r, taller
      // than asked.
      float cylinder = std::max(desc.height * along - 2.0f * r, 0.0f);
      if (desc.axis == 0) slot.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
      if (desc.axis == 1) slot.shape = std::make_unique<btCapsuleShape>(r, cylinder);
      if (desc.axis == 2) slot.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      return true;
    }
    case ShapeDesc::Kind::Mesh:
      if (!desc.vertices || !desc.triangles) return Refuse(log, who, "mesh has no data");
      return BuildMesh(slot, desc, scale, log, who);
    case ShapeDesc::Kind::Heightfield:
      return BuildHeightfield(slot, desc, scale, log, who);
  }
  return false;
}

namespace {

// Corner i takes hi on x, y and z for bits 0, 1 and 2, so corner 5 is (hi.x, lo.y, hi.z). The face
// table depends on this numbering.
void AddBox(const btTransform& pose, const glm::vec3& lo, const glm::vec3& hi, std::vector<glm::vec3>& verts,
            std::vector<int>& indices) {
  const int base = static_cast<int>(verts.size());
  for (int i = 0; i < 8; ++i) {
    glm::vec3 c((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    verts.push_back(ToGlm(pose * ToBt(c)));
  }
  // Each triangle is wound so that its normal points out of the box: {0, 2, 1} faces -z. Keep that
  // order when editing.
  static const int kFaces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                    {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  for (auto& f : kFaces) indices.insert(indices.end(), {base + f[0], base + f[1], base + f[2]});
}

}  // namespace

// Appends to lists that may already hold other colliders, hence the base added to each index. The
// pose is that of the Bullet shape itself, so a heightfield's pose is at its centre.
void AppendTriangles(const ColliderSlot& slot, const btTransform& pose, std::vector<glm::vec3>& verts,
                     std::vector<int>& indices) {
  if (!slot.shape) return;
  switch (slot.shape->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      glm::vec3 half = ToGlm(static_cast<const btBoxShape&>(*slot.shape).getHalfExtentsWithMargin());
      AddBox(pose, -half, half, verts, indices);
      return;
    }
    case TRIANGLE_MESH_SHAPE_PROXYTYPE: {
      const int base = static_cast<int>(verts.size());
      for (const auto& v : slot.meshVertices) verts.push_back(ToGlm(pose * ToBt(v)));
      for (int i : slot.meshIndices) indices.push_back(base + i);
      return;
    }
    case TERRAIN_SHAPE_PROXYTYPE: {
      // The slot keeps no resolution, so it comes from the square sample count that
      // BuildHeightfield enforced.
      const int res = static_cast<int>(std::lround(std::sqrt(static_cast<double>(slot.heights.size()))));
      const glm::vec3 half = slot.shapeOffset;
      const float dx = 2.0f * half.x / (res - 1), dz = 2.0f * half.z / (res - 1);
      const int base = static_cast<int>(verts.size());
      for (int z = 0; z < res; ++z) {
        for (int x = 0; x < res; ++x) {
          // half.y is the middle of the height range, not half the height: with heights from 3 to
          // 5 it is 4, and a sample of 5 lands at 1.
          glm::vec3 local(x * dx - half.x, slot.heights[z * res + x] - half.y, z * dz - half.z);
          verts.push_back(ToGlm(pose * ToBt(local)));
        }
      }
      for (int z = 0; z + 1 < res; ++z) {
        for (int x = 0; x + 1 < res; ++x) {
          int a = base + z * res + x, b = a + 1, c = a + res, d = c + 1;
          // Both triangles face up. With res 3 and base 0, the first cell gives {0, 3, 1} and {1,
          // 3, 4}.
          indices.insert(indices.end(), {a, c, b, b, c, d});
        }
      }
      return;
    }
    default: {
      // Round shapes are walked around, not on: their bounds are close enough for navigation.
      btVector3 lo, hi;
      // Bounds are taken unrotated and posed afterwards, so a tilted capsule gets a tilted, tight
      // box.
      slot.shape->getAabb(btTransform::getIdentity(), lo, hi);
      AddBox(pose, ToGlm(lo), ToGlm(hi), verts, indices);
      return;
    }
  }
}

}  // namespace eng::physics_detail
