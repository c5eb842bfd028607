// The walker's capsule: climbing a step, stopping at a wall, the slope limit, a changed shape.
#include "engine/physics/tests/PhysicsTestSupport.h"

#include <cmath>

#include "engine/runtime/MathUtil.h"

using namespace eng;
using phys_test::PhysicsFixture;

namespace {

class Walker : public PhysicsFixture {
 protected:
  void SetUp() override { Box("ground", {0, -0.5f, 0}, {40, 1, 40}); }

  CharacterController* Walkman(const glm::vec3& feet) {
    GameObject* o = rt.CreateObject("walker");
    o->transform().SetPosition(feet);
    auto* cc = o->AddComponent<CharacterController>();
    return cc;
  }
  // Walks `perStep` each fixed step with a little gravity, as a walker's motor would.
  void Walk(CharacterController* cc, const glm::vec3& perStep, int steps) {
    for (int i = 0; i < steps; ++i) cc->Move(perStep + glm::vec3(0, -0.05f, 0));
  }
};

TEST_F(Walker, ClimbsAStepAndStopsAtAWall) {
  Box("step", {0, 0.125f, 5}, {4, 0.25f, 4});  // top at 0.25, from z = 3 to 7
  Box("wall", {0, 1.5f, 9}, {4, 3, 1});          // face at z = 8.5
  CharacterController* cc = Walkman({0, 0, 0});
  Walk(cc, {0, 0, 0}, 3);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(cc->transform().position().y, 0.0f, 0.05f);

  Walk(cc, {0, 0, 0.1f}, 40);  // to z = 4: on the step
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(cc->transform().position().z, 4.0f, 0.05f);
  EXPECT_NEAR(cc->transform().position().y, 0.25f, 0.05f);

  Walk(cc, {0, 0, 0.1f}, 60);  // into the wall
  EXPECT_NEAR(cc->transform().position().z, 8.5f - cc->Radius, 0.05f);
  EXPECT_TRUE(cc->collisionFlags() & kCollidedSides);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(cc->velocity().z, 0.0f, 0.1f);

  // Along the wall at a slant: it slides sideways instead of sticking.
  const float x0 = cc->transform().position().x;
  Walk(cc, {0.1f, 0, 0.1f}, 10);
  EXPECT_NEAR(cc->transform().position().x, x0 + 1.0f, 0.05f);
  EXPECT_NEAR(cc->transform().position().z, 8.5f - cc->Radius, 0.05f);
}

// Pressed against a wall the walker still stands on the floor, keeps its skin's gap to the wall and
// can jump: the wall it touches is no reason to think it is falling.
TEST_F(Walker, BesideAWallItStaysGroundedAndCanJump) {
  Box("wall", {0, 1.5f, 3}, {8, 3, 1});  // face at z = 2.5
  struct Case {
    const char* what;
    glm::vec3 push;  // per step, besides gravity
  };
  const Case cases[] = {
      // A motor walking at 1 m/s, 50 steps a second, presses 2 cm a step with a gravity term of 4 mm.
      {"slowly straight into the wall", {0, 0, 0.02f}},
      {"slowly at a slant along it", {0.03f, 0, 0.02f}},
      {"briskly into the wall", {0, 0, 0.1f}},
      {"standing still against it", {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CharacterController* cc = Walkman({0, 0, 1.0f});
    cc->SetShape(1.8f, 0.3f, {0, 0.9f, 0});  // a player's body
    Walk(cc, {0, 0, 0.1f}, 20);  // up against the wall first
    int airborne = 0;
    for (int i = 0; i < 40; ++i) {
      cc->Move(c.push + glm::vec3(0, -0.004f, 0));
      if (!cc->isGrounded()) ++airborne;
    }
    EXPECT_EQ(airborne, 0);
    const float gap = 2.5f - (cc->transform().position().z + cc->Radius);
    EXPECT_GE(gap, cc->SkinWidth - 1e-4f);
    EXPECT_LE(gap, cc->SkinWidth + 0.01f);

    // A jump: up for a while, then gravity brings it back onto the floor, still beside the wall.
    for (int i = 0; i < 10; ++i) cc->Move(c.push + glm::vec3(0, 0.1f, 0));
    EXPECT_FALSE(cc->isGrounded());
    EXPECT_GT(cc->transform().position().y, 0.8f);
    for (int i = 0; i < 40 && !cc->isGrounded(); ++i) cc->Move(c.push + glm::vec3(0, -0.1f, 0));
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(cc->transform().position().y, 0.0f, 0.05f);
    rt.DestroyImmediate(&cc->gameObject());
  }
}

TEST_F(Walker, StepHeightAndSlopeLimitDecideWhatCanBeClimbed) {
  struct Case {
    const char* what;
    float stepHeight;    // a ledge this high, or
    float slopeDegrees;  // a ramp this steep
    bool climbs;
  };
  const Case cases[] = {
      {"low ledge", 0.2f, 0, true},
      {"ledge above the step height", 0.5f, 0, false},
      {"gentle ramp", 0, 25, true},
      {"ramp steeper than the limit", 0, 65, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* obstacle;
    if (c.stepHeight > 0) {
      obstacle = Box("obstacle", {0, c.stepHeight / 2, 5}, {4, c.stepHeight, 4});
    } else {
      // A long thin slab tilted about x, its lower edge near z = 3.
      obstacle = Box("obstacle", {0, 0, 0}, {4, 0.2f, 12});
      obstacle->transform().SetEulerAngles({-c.slopeDegrees, 0, 0});
      glm::vec3 lower = obstacle->transform().TransformPoint({0, 0.1f, -6});
      obstacle->transform().SetPosition(glm::vec3(0, 0, 3) - lower + glm::vec3(0, 0.0f, 0));
    }
    Steps(1);
    CharacterController* cc = Walkman({0, 0, 0});
    Walk(cc, {0, 0, 0}, 3);
    Walk(cc, {0, 0, 0.05f}, 120);  // six metres of trying
    const float climbed = cc->transform().position().y;
    if (c.climbs) {
      EXPECT_GT(climbed, 0.15f);
      EXPECT_GT(cc->transform().position().z, 4.5f);
    } else {
      EXPECT_LT(climbed, 0.1f);
      EXPECT_LT(cc->transform().position().z, 3.5f);
    }
    rt.DestroyImmediate(obstacle);
    rt.DestroyImmediate(&cc->gameObject());
  }
}

TEST_F(Walker, AWalkerPutOrTiltedByHandAroundItsMoveIsFoundWhereItWasPut) {
  CharacterController* cc = Walkman({0, 0, 0});
  Walk(cc, {0, 0, 0.1f}, 3);
  Steps(1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, &hit, 10.0f));
  EXPECT_EQ(hit.collider.Get(), cc);

  // Moved within the frame after its Move: the step takes the capsule along.
  Walk(cc, {0, 0, 0.1f}, 1);
  cc->transform().SetPosition({6, 0, 0});
  Steps(1);
  EXPECT_FALSE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, nullptr, 10.0f));
  ASSERT_TRUE(Physics::Raycast({6, 1, -5}, {0, 0, 1}, &hit, 10.0f));
  EXPECT_EQ(hit.collider.Get(), cc);
  EXPECT_NEAR(hit.point.z, -cc->Radius, 0.01f);

  // Tilted before its Move in the same frame: the capsule lies down with the object.
  cc->transform().SetPosition({6, 3, 0});
  cc->transform().SetRotation(math::Euler({90, 0, 0}));
  cc->Move({0, 0, 0.01f});
  Steps(1);
  const glm::vec3 centre = cc->transform().TransformPoint(cc->Center);
  ASSERT_TRUE(Physics::Raycast(centre + glm::vec3(0, 0, -5), {0, 0, 1}, &hit, 10.0f));
  EXPECT_EQ(hit.collider.Get(), cc);
  EXPECT_NEAR(hit.point.z, centre.z - 0.5f * cc->Height, 0.01f);
}

TEST_F(Walker, ChangingTheShapeShrinksTheBodyAtOnce) {
  CharacterController* cc = Walkman({0, 0, 0});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, &hit));
  EXPECT_EQ(hit.collider.Get(), cc);
  EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
  cc->SetShape(1.0f, 0.3f, {0, 0.5f, 0});  // crouch
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, &hit));
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
  // Crouched, it fits under a low beam it could not pass standing.
  Box("beam", {0, 1.6f, 3}, {4, 0.8f, 1});
  Walk(cc, {0, 0, 0.1f}, 50);
  EXPECT_GT(cc->transform().position().z, 4.0f);
  cc->SetShape(-1.0f, 0.3f, {0, 0.5f, 0});
  EXPECT_TRUE(rt.log().Contains("character shape on \"walker\" refused"));
  EXPECT_NEAR(cc->Height, 1.0f, 1e-6f);
}

TEST_F(Walker, TriggersSeeTheWalkerAndBadMotionIsRefused) {
  GameObject* ladder = Box("ladder", {0, 1, 3}, {2, 2, 1});
  ladder->GetComponent<BoxCollider>()->SetTrigger(true);
  CharacterController* cc = Walkman({0, 0, 0});
  Walk(cc, {0, 0, 0}, 2);
  Steps(1);
  EXPECT_TRUE(Physics::OverlapSphere({0, 1, 0}, 0.1f).size() == 1u);
  // Triggers do not block it.
  Walk(cc, {0, 0, 0.1f}, 30);
  EXPECT_NEAR(cc->transform().position().z, 3.0f, 0.05f);

  const glm::vec3 before = cc->transform().position();
  cc->Move({std::nanf(""), 0, 0});
  EXPECT_EQ(cc->transform().position(), before);
  EXPECT_TRUE(rt.log().Contains("Move on \"walker\" refused"));
}

}  // namespace
