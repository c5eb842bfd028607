#pragma once
// Ground as a height field. The terrain starts at its object's position and spans Size.x by Size.z;
// Heights holds Resolution × Resolution samples in [0, 1], row by row along +z, each row along +x,
// scaled by Size.y.

#include <vector>

#include "engine/physics/Collider.h"
#include "engine/scene/Types.h"

namespace eng {

class TerrainCollider : public Collider {
 public:
  VK_COMPONENT(TerrainCollider)
  glm::vec3 Size{100.0f, 10.0f, 100.0f};
  int Resolution = 2;
  std::vector<float> Heights;

  // Replaces the samples at run time; the world rebuilds the shape on its next step.
  void SetHeights(int resolution, std::vector<float> heights);
  // Height of the surface above the object at a world x/z, from the samples (bilinear).
  float SampleHeight(float worldX, float worldZ) const;

  ShapeDesc Shape() const override;
  static void Describe(auto& t) {
    Collider::Describe(t);
    t.Field("Size", &TerrainCollider::Size);
    t.Field("Resolution", &TerrainCollider::Resolution);
    t.Field("Heights", &TerrainCollider::Heights);
  }
};

}  // namespace eng
