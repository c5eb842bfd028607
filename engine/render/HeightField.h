#pragma once
// Terrain heights on a square grid, as scene data.
//
// The grid spans Size.x by Size.z from the object's origin towards +X and +Z; each height is a
// fraction [0, 1] of Size.y. Heights are listed row by row (z rows of x columns), Resolution x
// Resolution of them; an empty list is flat ground.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/FieldCodec.h"

namespace eng {

struct HeightField {
  int Resolution = 2;
  glm::vec3 Size{100.0f, 10.0f, 100.0f};
  std::vector<float> Heights;
  Color FlatColor;
  Color SteepColor;
  float SteepSlope = 0.7f;

  static void Describe(auto& t) {
    t.Field("Resolution", &HeightField::Resolution);
    t.Field("Size", &HeightField::Size);
    t.Field("Heights", &HeightField::Heights);
    t.Field("FlatColor", &HeightField::FlatColor);
    t.Field("SteepColor", &HeightField::SteepColor);
    t.Field("SteepSlope", &HeightField::SteepSlope);
  }

  static constexpr int kMaxResolution = 1025;

  // Why the grid cannot be used (empty when it can): resolution out of [2, 1025], a negative or
  // NaN size, a list of the wrong length, or a height that is not a number.
  std::string Problem() const;
  // The height fraction at grid point (x, z), 0 for an unusable or empty grid.
  float HeightAt(int x, int z) const;
  // The world-unit height above the origin at local (x, z), bilinear between grid points.
  float SampleHeight(float localX, float localZ) const;
  // Changes whenever the grid changes, so drawn copies know when to rebuild.
  uint64_t Fingerprint() const;
};

}  // namespace eng
