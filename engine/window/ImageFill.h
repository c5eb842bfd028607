#pragma once
// The part of a picture a filled image shows (health bars, cool-down rings), as a fan of points in
// the picture's unit square (u right, v up, both 0..1). The front end maps the square onto the
// element's rectangle and draws triangles (first point, i, i + 1).
//
// Horizontal fills grow from the left (origin 0) or right (1); vertical from the bottom (0) or top
// (1). Radial360 sweeps round the centre from the bottom (0), right (1), top (2) or left (3);
// Radial180 round the middle of that edge; Radial90 round a corner (0 bottom-left, 1 top-left,
// 2 top-right, 3 bottom-right). Clockwise is as seen on screen.

#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/Image.h"

namespace eng {

// Empty for an amount of 0 (or NaN); the whole square for 1.
std::vector<glm::vec2> ImageFillFan(ui::FillMethod method, int origin, bool clockwise, float amount);

}  // namespace eng
