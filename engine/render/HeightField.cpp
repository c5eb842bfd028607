/*
 * Checks a terrain grid, reads heights from it and hashes it for change detection. Problem
 * explains why a grid is unusable, but the readers do not depend on it having been called:
 * HeightAt repeats the checks that keep its index in range, and SampleHeight blends four HeightAt
 * results and scales them by Size.y.
 */
#include "engine/render/HeightField.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {

std::string HeightField::Problem() const {
  if (Resolution < 2 || Resolution > kMaxResolution) {
    return "Resolution " + std::to_string(Resolution) + " is outside [2, " + std::to_string(kMaxResolution) + "]";
  }
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(Size[i]) || Size[i] < 0.0f) return "Size must be three non-negative numbers";
  }
  // The resolution check above has to come first: it rules out negative values and keeps this
  // product at or below 1025 * 1025.
  size_t expected = static_cast<size_t>(Resolution) * static_cast<size_t>(Resolution);
  if (!Heights.empty() && Heights.size() != expected) {
    return "Heights has " + std::to_string(Heights.size()) + " values, Resolution " + std::to_string(Resolution) +
           " needs " + std::to_string(expected);
  }
  for (float h : Heights) {
    if (!std::isfinite(h)) return "Heights holds a value that is not a number";
  }
  return {};
}

float HeightField::HeightAt(int x, int z) const {
  if (Heights.empty() || Resolution < 2) return 0.0f;
  size_t expected = static_cast<size_t>(Resolution) * static_cast<size_t>(Resolution);
  if (Heights.size() != expected) return 0.0f;
  x = std::clamp(x, 0, Resolution - 1);
  z = std::clamp(z, 0, Resolution - 1);
  // Rows run along x: with Resolution 3, point (1, 2) is element 2 * 3 + 1 = 7. Coordinates off
  // the grid were clamped to its edge.
  float h = Heights[static_cast<size_t>(z) * Resolution + x];
  return std::isfinite(h) ? h : 0.0f;
}

float HeightField::SampleHeight(float localX, float localZ) const {
  // Written as !(size > 0) so that a NaN size is turned away along with zero and negative ones.
  if (Resolution < 2 || !(Size.x > 0.0f) || !(Size.z > 0.0f) || !std::isfinite(localX) || !std::isfinite(localZ)) {
    return 0.0f;
  }
  float gx = std::clamp(localX / Size.x, 0.0f, 1.0f) * static_cast<float>(Resolution - 1);
  float gz = std::clamp(localZ / Size.z, 0.0f, 1.0f) * static_cast<float>(Resolution - 1);
  // With Resolution 5 and Size.x 100, localX 30 gives gx = 1.2, so x0 = 1 and fx = 0.2. At the far
  // edge gx = 4; the cap holds x0 at 3 and fx becomes 1, so x0 + 1 stays on the grid.
  int x0 = std::min(static_cast<int>(gx), Resolution - 2);
  int z0 = std::min(static_cast<int>(gz), Resolution - 2);
  float fx = gx - static_cast<float>(x0);
  float fz = gz - static_cast<float>(z0);
  float nearRow = HeightAt(x0, z0) * (1 - fx) + HeightAt(x0 + 1, z0) * fx;
  float farRow = HeightAt(x0, z0 + 1) * (1 - fx) + HeightAt(x0 + 1, z0 + 1) * fx;
  return (nearRow * (1 - fz) + farRow * fz) * Size.y;
}

uint64_t HeightField::Fingerprint() const {
  // FNV-1a over the grid's bytes: cheap, and any changed value changes it.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, size_t bytes) {
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) {
      h ^= p[i];
      h *= 1099511628211ull;
    }
  };
  // Members are mixed one by one, as hashing the whole struct would take in the vector's pointer
  // instead of its heights. The colours count too, so a recoloured grid gets a new value.
  mix(&Resolution, sizeof Resolution);
  mix(&Size, sizeof Size);
  mix(&FlatColor, sizeof FlatColor);
  mix(&SteepColor, sizeof SteepColor);
  mix(&SteepSlope, sizeof SteepSlope);
  size_t count = Heights.size();
  mix(&count, sizeof count);
  if (count) mix(Heights.data(), count * sizeof(float));
  return h;
}

}  // namespace eng
