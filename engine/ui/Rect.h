#pragma once
// A rectangle in screen pixels: origin at the top left of the screen, y growing downwards. Both
// interfaces hand their rectangles to the window front end in this form.

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

namespace eng::ui {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  glm::vec2 position() const { return {x, y}; }
  glm::vec2 size() const { return {width, height}; }
  glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }

  // Edges are inside on the top/left and outside on the bottom/right, so tiled rectangles never
  // both claim a point. NaN fails every comparison, so a broken rectangle contains nothing.
  bool Contains(glm::vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height); }
  Rect Offset(glm::vec2 by) const { return {x + by.x, y + by.y, width, height}; }
  // The overlap of two rectangles (empty, not negative, when they miss each other).
  Rect Intersect(const Rect& o) const {
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  bool operator==(const Rect&) const = default;
};

}  // namespace eng::ui
