// Cameras: projection between the world and the screen, the main camera, and lenses that cannot
// make a picture.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/render/Render.h"
#include "engine/runtime/MathUtil.h"
#include "engine/runtime/Runtime.h"

using namespace eng;

namespace {

// The object is tagged and posed before the camera is added, and it stays active. The angles are
// in degrees, and the runtime creates the object, so tests only borrow the pointer.
Camera* MakeCamera(Runtime& rt, const glm::vec3& position, const glm::vec3& euler, const char* tag = "MainCamera") {
  GameObject* obj = rt.CreateObject("Camera");
  obj->tag = tag;
  obj->transform().SetPosition(position);
  obj->transform().SetEulerAngles(euler);
  return obj->AddComponent<Camera>();
}

TEST(CameraProjection, AxesOfTheScreenFollowTheWorldFrame) {
  Runtime rt;
  RenderWorld::Of(rt).SetScreenSize(800, 600);
  Camera* cam = MakeCamera(rt, {0, 0, 0}, {0, 0, 0});
  // The last case, worked through: at depth 5 half the picture is 5 * tan(30) = 2.887 high and
  // 3.849 wide, so one unit left and down is 103.9 pixels on both axes, giving about (296.1,
  // 196.1). Its expected depth is 5, measured along the view axis, not the 5.2 of straight-line
  // distance.
  struct Case {
    const char* what;
    glm::vec3 world;
    glm::vec3 expected;  // pixels from the bottom-left, depth
  } cases[] = {
      {"straight ahead lands in the centre", {0, 0, 10}, {400, 300, 10}},
      // fov 60: at depth 10 the top edge is 10 * tan(30) up; the right edge aspect times that.
      {"top edge", {0, 10 * std::tan(glm::radians(30.0f)), 10}, {400, 600, 10}},
      {"right edge", {10 * std::tan(glm::radians(30.0f)) * 800.0f / 600.0f, 0, 10}, {800, 300, 10}},
      {"below and left", {-1, -1, 5}, {400 - 400 * (1 / (5 * std::tan(glm::radians(30.0f)) * 4 / 3)),
                                      300 - 300 * (1 / (5 * std::tan(glm::radians(30.0f)))), 5}},
  };
  for (const Case& c : cases) {
    glm::vec3 p = cam->WorldToScreenPoint(c.world);
    EXPECT_NEAR(p.x, c.expected.x, 0.05f) << c.what;
    EXPECT_NEAR(p.y, c.expected.y, 0.05f) << c.what;
    EXPECT_NEAR(p.z, c.expected.z, 1e-4f) << c.what;
  }
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -4}).z, 0.0f) << "a point behind the camera has negative depth";
}

TEST(CameraProjection, TurningTheCameraTurnsTheView) {
  Runtime rt;
  RenderWorld::Of(rt).SetScreenSize(640, 480);
  // Yaw +90 turns forward towards +X: a point on +X is now straight ahead.
  Camera* cam = MakeCamera(rt, {1, 2, 3}, {0, 90, 0});
  // Seven units along +X from the camera, so the depth must come out as 7 at the centre of 640 x
  // 480.
  glm::vec3 p = cam->WorldToScreenPoint({1 + 7, 2, 3});
  EXPECT_NEAR(p.x, 320, 0.05f);
  EXPECT_NEAR(p.y, 240, 0.05f);
  EXPECT_NEAR(p.z, 7, 1e-4f);
  // A positive pitch looks down, so a point below the camera comes to the centre.
  cam->transform().SetEulerAngles({90, 0, 0});
  // The camera stands at height 2 and the point at -3 directly beneath it, hence the depth of 5.
  glm::vec3 below = cam->WorldToScreenPoint({1, -3, 3});
  EXPECT_NEAR(below.x, 320, 0.05f);
  EXPECT_NEAR(below.y, 240, 0.05f);
  EXPECT_NEAR(below.z, 5, 1e-4f);
}

TEST(CameraProjection, ScreenRaysPassThroughTheProjectedPoint) {
  Runtime rt;
  RenderWorld::Of(rt).SetScreenSize(1024, 576);
  Camera* cam = MakeCamera(rt, {3, 1.6f, -6}, {12, -35, 0});
  cam->FieldOfView = 75;
  // The points lie off the view axis at varied depths, so an error in aspect, pitch or yaw cannot
  // hide in the centre of the picture.
  const glm::vec3 points[] = {{0, 0, 0}, {2, 3, 4}, {-8, 0.5f, 10}, {5, -1, 1}};
  for (const glm::vec3& world : points) {
    glm::vec3 screen = cam->WorldToScreenPoint(world);
    // The round trip holds only for positive depth, so a badly chosen point stops the test here.
    ASSERT_GT(screen.z, 0) << "test points are in front of the camera";
    ViewRay ray = cam->ScreenPointToRay({screen.x, screen.y});
    EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
    glm::vec3 toPoint = world - ray.origin;
    // The dot product is a length along the ray only because the direction was just checked to be
    // unit length. GetPoint at that length is the ray's closest point to the target, so the gap
    // measured below is the miss distance.
    float along = glm::dot(toPoint, ray.direction);
    EXPECT_GT(along, 0);
    EXPECT_LT(glm::length(ray.GetPoint(along) - world), 1e-3f) << "ray misses " << world.x << "," << world.y;
    glm::vec3 back = cam->ScreenToWorldPoint(screen);
    EXPECT_LT(glm::length(back - world), 1e-3f);
  }
}

TEST(CameraProjection, ScreenSizeComesFromTheDevice) {
  Runtime rt;
  Camera* cam = MakeCamera(rt, {0, 0, 0}, {0, 0, 0});
  EXPECT_EQ(cam->pixelWidth(), RenderWorld::kDefaultWidth);
  EXPECT_TRUE(RenderWorld::Of(rt).SetScreenSize(300, 200));
  // The camera was made before the resize, so it must read the size afresh: half of 300 is 150.
  EXPECT_NEAR(cam->WorldToScreenPoint({0, 0, 1}).x, 150, 1e-3f);
  EXPECT_FALSE(RenderWorld::Of(rt).SetScreenSize(0, 0)) << "a minimised window keeps the last size";
  EXPECT_FALSE(RenderWorld::Of(rt).SetScreenSize(-5, 10));
  EXPECT_EQ(cam->pixelWidth(), 300);
  EXPECT_EQ(cam->pixelHeight(), 200);

  Runtime other;
  EXPECT_EQ(RenderWorld::Of(other).screenWidth(), RenderWorld::kDefaultWidth) << "screen size is per device";
}

TEST(CameraLens, UnusableValuesAreHeldToUsableOnesWithAWarning) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each row spoils one thing: a field of view that is NaN, zero or beyond 180, a negative near
  // plane, a far plane in front of the near one, and a NaN far plane.
  struct Case {
    float fov, nearPlane, farPlane;
  } cases[] = {{nan, 0.3f, 100}, {0, 0.3f, 100}, {200, 0.3f, 100}, {60, -1, 100}, {60, 5, 2}, {60, 0.3f, nan}};
  for (const Case& c : cases) {
    Runtime rt;
    GameObject* obj = rt.CreateObject("Cam");
    // The lens is set while the object is inactive, so that activation is what meets the bad
    // values and logs the warning.
    obj->SetActive(false);
    Camera* cam = obj->AddComponent<Camera>();
    cam->FieldOfView = c.fov;
    cam->NearClipPlane = c.nearPlane;
    cam->FarClipPlane = c.farPlane;
    obj->SetActive(true);
    EXPECT_TRUE(rt.log().Contains("cannot make a picture", LogLevel::Warning)) << c.fov << " " << c.nearPlane;
    EXPECT_GT(cam->EffectiveFieldOfView(), 0);
    EXPECT_LT(cam->EffectiveFieldOfView(), 180);
    EXPECT_GT(cam->EffectiveNear(), 0);
    EXPECT_GT(cam->EffectiveFar(), cam->EffectiveNear());
    glm::vec3 p = cam->WorldToScreenPoint({0.1f, 0.2f, 1.5f});
    EXPECT_TRUE(math::IsFinite(p));
  }
  // The control case: a default lens must not warn, or the check above would prove nothing.
  Runtime fine;
  MakeCamera(fine, {0, 0, 0}, {0, 0, 0});
  EXPECT_FALSE(fine.log().Contains("cannot make a picture"));
}

TEST(MainCamera, IsTheFirstEnabledCameraTaggedMainCamera) {
  Runtime rt;
  Camera* gun = MakeCamera(rt, {0, 0, 0}, {0, 0, 0}, "Untagged");
  // The highest depth but the wrong tag, so choosing by depth alone would show up.
  gun->Depth = 5;
  Camera* first = MakeCamera(rt, {0, 0, 0}, {0, 0, 0});
  Camera* spectator = MakeCamera(rt, {0, 0, 0}, {0, 0, 0});
  // A lower depth than the first camera's, yet Main still returns the first: creation order
  // decides here, not depth.
  spectator->Depth = -1;
  EXPECT_EQ(Camera::Main(rt), first);
  // A disabled component and, below, an inactive object must both take a camera out of the choice.
  first->SetEnabled(false);
  EXPECT_EQ(Camera::Main(rt), spectator);
  spectator->gameObject().SetActive(false);
  EXPECT_EQ(Camera::Main(rt), nullptr) << "an untagged camera is never the main one";

  first->SetEnabled(true);
  spectator->gameObject().SetActive(true);
  std::vector<Camera*> order = Camera::AllEnabled(rt);
  // Asserted, because the lines below index three entries.
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], spectator);
  EXPECT_EQ(order[1], first);
  EXPECT_EQ(order[2], gun) << "higher depth draws last, over the others";
}

}  // namespace
