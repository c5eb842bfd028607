/*
 * Holds the height samples, describes them to the physics world and answers height lookups from
 * the samples themselves, without asking Bullet.
 */
#include "engine/physics/TerrainCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Transform.h"

namespace eng {

void TerrainCollider::SetHeights(int resolution, std::vector<float> heights) {
  Resolution = resolution;
  Heights = std::move(heights);
  ShapeChanged();
}

float TerrainCollider::SampleHeight(float worldX, float worldZ) const {
  const int res = Resolution;
  if (res < 2 || Heights.size() != static_cast<size_t>(res) * res || !(Size.x > 0) || !(Size.z > 0)) return 0.0f;
  glm::vec3 local = transform().InverseTransformPoint(glm::vec3(worldX, 0.0f, worldZ));
  float fx = std::clamp(local.x / Size.x, 0.0f, 1.0f) * (res - 1);
  float fz = std::clamp(local.z / Size.z, 0.0f, 1.0f) * (res - 1);
  // Capped at res - 2 so the neighbour at +1 exists: at the far edge with res 5, fx is 4, x0 is 3
  // and tx is 1, which is the last sample.
  int x0 = std::min(static_cast<int>(fx), res - 2), z0 = std::min(static_cast<int>(fz), res - 2);
  float tx = fx - x0, tz = fz - z0;
  auto h = [&](int x, int z) { return Heights[z * res + x]; };
  float a = h(x0, z0) + (h(x0 + 1, z0) - h(x0, z0)) * tx;
  float b = h(x0, z0 + 1) + (h(x0 + 1, z0 + 1) - h(x0, z0 + 1)) * tx;
  return (a + (b - a) * tz) * Size.y * transform().lossyScale().y;
}

ShapeDesc TerrainCollider::Shape() const {
  ShapeDesc s;
  s.kind = ShapeDesc::Kind::Heightfield;
  s.size = Size;
  s.heights = &Heights;
  s.resolution = Resolution;
  // The description holds a pointer to Heights, which compares equal after the samples change; the
  // version is what tells them apart.
  s.dataVersion = dataVersion();
  return s;
}

}  // namespace eng
