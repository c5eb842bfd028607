// The engine's maths: clamped interpolation, degrees and the axis convention.
#include <gtest/gtest.h>

#include "engine/runtime/MathUtil.h"

using namespace eng;

namespace {
// Checks the maths helpers, largely by turning vectors with a rotation and comparing where they
// land. ExpectNear bounds the distance between two points, so one tolerance covers all three
// components. The interpolation and round-trip tests compare quaternions by the angle between
// them, since q and -q are the same rotation.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
  EXPECT_LT(glm::distance(a, b), eps) << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y << "," << b.z;
}
}  // namespace

TEST(Math, InterpolationClampsItsFactor) {
  // The factor is 300 * 0.016 = 4.8, so without the clamp the result would be 48.
  EXPECT_FLOAT_EQ(math::Lerp(0.0f, 10.0f, 300.0f * 0.016f), 10.0f);
  EXPECT_FLOAT_EQ(math::Lerp(0.0f, 10.0f, -1.0f), 0.0f);
  EXPECT_FLOAT_EQ(math::LerpUnclamped(0.0f, 10.0f, 2.0f), 20.0f);
  ExpectNear(math::Lerp(glm::vec3(0), glm::vec3(2), 5.0f), glm::vec3(2));
  glm::quat target = math::Euler(0, 90, 0);
  EXPECT_LT(math::Angle(math::Slerp(glm::quat(1, 0, 0, 0), target, 4.8f), target), 0.01f);
  EXPECT_FLOAT_EQ(math::MoveTowards(0.0f, 1.0f, 0.25f), 0.25f);
  // The plain difference is 10 - 350 = -340; the short way round is -340 + 360 = 20.
  EXPECT_FLOAT_EQ(math::DeltaAngle(350.0f, 10.0f), 20.0f);
}

TEST(Math, AxisConvention) {
  // Y up, +Z forward, +X right; a positive yaw turns forward to the right, a positive pitch looks down.
  ExpectNear(math::Euler(0, 90, 0) * glm::vec3(0, 0, 1), glm::vec3(1, 0, 0));
  ExpectNear(math::Euler(90, 0, 0) * glm::vec3(0, 0, 1), glm::vec3(0, -1, 0));
  ExpectNear(math::LookRotation(glm::vec3(0, 0, -1)) * glm::vec3(0, 0, 1), glm::vec3(0, 0, -1));
  // Looking straight up runs along the usual up axis, where a cross product with it gives zero.
  ExpectNear(math::LookRotation(glm::vec3(0, 1, 0)) * glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
  EXPECT_EQ(math::LookRotation(glm::vec3(0)), glm::quat(1, 0, 0, 0));
}

TEST(Math, EulerRoundTrip) {
  const glm::vec3 angles[] = {{10, 20, 30}, {0, 270, 0}, {300, 45, 0}, {0, 0, 90}, {89, 10, 0}};
  for (auto& a : angles) {
    glm::quat q = math::Euler(a);
    // Several angle triples describe one rotation, so the rotations are compared, not the angles.
    EXPECT_LT(math::Angle(math::Euler(math::ToEuler(q)), q), 0.05f) << a.x << " " << a.y << " " << a.z;
  }
  ExpectNear(math::ToEuler(math::Euler(0, -90, 0)), glm::vec3(0, 270, 0), 1e-2f);
}

TEST(Math, FromToAndDegenerateInput) {
  ExpectNear(math::FromToRotation({1, 0, 0}, {0, 1, 0}) * glm::vec3(1, 0, 0), glm::vec3(0, 1, 0));
  // Opposite vectors have a zero cross product and so give no axis for the half turn; one has to
  // be chosen.
  ExpectNear(math::FromToRotation({1, 0, 0}, {-1, 0, 0}) * glm::vec3(1, 0, 0), glm::vec3(-1, 0, 0));
  EXPECT_EQ(math::Normalized(glm::vec3(0)), glm::vec3(0));
  EXPECT_FLOAT_EQ(math::Angle(glm::vec3(0), glm::vec3(1, 0, 0)), 0.0f);
  EXPECT_FLOAT_EQ(math::Angle(glm::vec3(1, 0, 0), glm::vec3(0, 0, 1)), 90.0f);
}
