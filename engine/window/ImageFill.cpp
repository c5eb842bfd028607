#include "engine/window/ImageFill.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;

// Where a ray from `c` at angle `a` (radians, counter-clockwise from +u) leaves the unit square.
glm::vec2 EdgePoint(glm::vec2 c, float a) {
  glm::vec2 d{std::cos(a), std::sin(a)};
  float t = 1e9f;
  for (int axis = 0; axis < 2; ++axis) {
    if (d[axis] > 1e-6f) t = std::min(t, (1.0f - c[axis]) / d[axis]);
    if (d[axis] < -1e-6f) t = std::min(t, -c[axis] / d[axis]);
  }
  return glm::clamp(c + d * t, glm::vec2(0.0f), glm::vec2(1.0f));
}

std::vector<glm::vec2> Sweep(glm::vec2 centre, float startDegrees, float sweepDegrees) {
  std::vector<glm::vec2> fan{centre};
  // Sample every few degrees and at every corner crossing, so the outline follows the square.
  int steps = std::max(2, static_cast<int>(std::ceil(std::abs(sweepDegrees) / 3.0f)));
  for (int i = 0; i <= steps; ++i) {
    float a = (startDegrees + sweepDegrees * static_cast<float>(i) / steps) * kPi / 180.0f;
    fan.push_back(EdgePoint(centre, a));
  }
  return fan;
}

}  // namespace

std::vector<glm::vec2> ImageFillFan(ui::FillMethod method, int origin, bool clockwise, float amount) {
  if (!(amount > 0.0f)) return {};
  amount = std::min(amount, 1.0f);
  origin = ((origin % 4) + 4) % 4;
  using ui::FillMethod;
  switch (method) {
    case FillMethod::Horizontal: {
      float from = origin == 1 ? 1.0f - amount : 0.0f;
      return {{from, 0}, {from + amount, 0}, {from + amount, 1}, {from, 1}};
    }
    case FillMethod::Vertical: {
      float from = origin == 1 ? 1.0f - amount : 0.0f;
      return {{0, from}, {1, from}, {1, from + amount}, {0, from + amount}};
    }
    case FillMethod::Radial360: {
      const float start[4] = {-90, 0, 90, 180};  // bottom, right, top, left
      return Sweep({0.5f, 0.5f}, start[origin], (clockwise ? -360.0f : 360.0f) * amount);
    }
    case FillMethod::Radial180: {
      // Round the middle of an edge, from one end of that edge to the other.
      const glm::vec2 centre[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
      const float start[4] = {180, 90, 0, -90};
      float s = clockwise ? start[origin] : start[origin] - 180.0f;
      return Sweep(centre[origin], s, (clockwise ? -180.0f : 180.0f) * amount);
    }
    case FillMethod::Radial90: {
      const glm::vec2 corner[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
      const float start[4] = {90, 0, -90, 180};
      float s = clockwise ? start[origin] : start[origin] - 90.0f;
      return Sweep(corner[origin], s, (clockwise ? -90.0f : 90.0f) * amount);
    }
  }
  return {};
}

}  // namespace eng
