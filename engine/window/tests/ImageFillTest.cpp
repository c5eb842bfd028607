// Filled pictures: the shown part of the unit square for each fill method, origin and direction.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/window/ImageFill.h"

using namespace eng;
using ui::FillMethod;

namespace {

float FanArea(const std::vector<glm::vec2>& fan) {
  float area = 0;
  for (size_t i = 1; i + 1 < fan.size(); ++i) {
    glm::vec2 a = fan[i] - fan[0], b = fan[i + 1] - fan[0];
    area += std::abs(a.x * b.y - a.y * b.x) * 0.5f;
  }
  return area;
}

TEST(ImageFill, ShownAreaIsTheFillAmount) {
  struct Case {
    FillMethod method;
    int origin;
    bool clockwise;
    float amount, area;
  } cases[] = {
      {FillMethod::Horizontal, 0, true, 0.3f, 0.3f},  {FillMethod::Horizontal, 1, true, 0.3f, 0.3f},
      {FillMethod::Vertical, 0, true, 0.6f, 0.6f},    {FillMethod::Vertical, 1, false, 0.6f, 0.6f},
      // A sweep round the centre of a square covers its share of the area at every quarter turn.
      {FillMethod::Radial360, 0, true, 0.25f, 0.25f}, {FillMethod::Radial360, 2, false, 0.5f, 0.5f},
      {FillMethod::Radial360, 1, true, 0.75f, 0.75f}, {FillMethod::Radial360, 3, true, 1.0f, 1.0f},
      {FillMethod::Radial180, 0, true, 0.5f, 0.5f},   {FillMethod::Radial180, 3, false, 1.0f, 1.0f},
      {FillMethod::Radial90, 0, true, 0.5f, 0.5f},    {FillMethod::Radial90, 2, false, 1.0f, 1.0f},
      {FillMethod::Horizontal, 0, true, 7.0f, 1.0f},  // more than full is full
  };
  for (const Case& c : cases) {
    auto fan = ImageFillFan(c.method, c.origin, c.clockwise, c.amount);
    EXPECT_NEAR(FanArea(fan), c.area, 2e-3f) << static_cast<int>(c.method) << " origin " << c.origin;
    for (const glm::vec2& p : fan) {
      EXPECT_GE(p.x, 0.0f);
      EXPECT_LE(p.x, 1.0f);
      EXPECT_GE(p.y, 0.0f);
      EXPECT_LE(p.y, 1.0f);
    }
  }
  for (float nothing : {0.0f, -1.0f, NAN}) EXPECT_TRUE(ImageFillFan(FillMethod::Radial360, 0, true, nothing).empty());
}

TEST(ImageFill, FillsGrowFromTheirOriginInTheirDirection) {
  auto within = [](const std::vector<glm::vec2>& fan, glm::vec2 lo, glm::vec2 hi) {
    for (const glm::vec2& p : fan) {
      if (p.x < lo.x - 1e-5f || p.x > hi.x + 1e-5f || p.y < lo.y - 1e-5f || p.y > hi.y + 1e-5f) return false;
    }
    return true;
  };
  EXPECT_TRUE(within(ImageFillFan(FillMethod::Horizontal, 1, true, 0.25f), {0.75f, 0}, {1, 1})) << "from the right";
  EXPECT_TRUE(within(ImageFillFan(FillMethod::Vertical, 1, true, 0.25f), {0, 0.75f}, {1, 1})) << "from the top";
  // Clockwise on screen from six o'clock passes nine o'clock first: the lower-left quarter.
  EXPECT_TRUE(within(ImageFillFan(FillMethod::Radial360, 0, true, 0.25f), {0, 0}, {0.5f, 0.5f}));
  EXPECT_TRUE(within(ImageFillFan(FillMethod::Radial360, 0, false, 0.25f), {0.5f, 0}, {1, 0.5f}));
  EXPECT_TRUE(within(ImageFillFan(FillMethod::Radial360, 2, true, 0.25f), {0.5f, 0.5f}, {1, 1})) << "top, clockwise";
}

}  // namespace
