// The world follows the scene: whatever moves, turns, scales, re-parents or re-shapes a collider
// (directly or through an object above it) shows in the next step's queries, and the poses the world
// writes back to bodies are not taken for moves of their own.
#include <functional>

#include "engine/physics/tests/PhysicsTestSupport.h"
#include "engine/runtime/MathUtil.h"

using namespace eng;
using phys_test::PhysicsFixture;

namespace {

class Following : public PhysicsFixture {};

// A box at (0, 0, 10) two levels under a holder at the origin; a ray from the origin along +Z
// meets its near face at 9.5.
struct Rig {
  GameObject* holder;
  GameObject* arm;
  GameObject* target;
  GameObject* elsewhere;  // a root at (-6, 0, 0)
};

TEST_F(Following, EveryChangeAboveOrOnAColliderMovesItInTheNextStep) {
  struct Case {
    const char* label;
    std::function<void(Rig&)> change;
    glm::vec3 from;       // a ray from here ...
    glm::vec3 direction;  // ... this way meets the box ...
    float distance;       // ... this far
    glm::vec3 oldFrom;    // and a ray that met it before now misses (none when zero)
    glm::vec3 oldDirection;
  };
  const glm::vec3 z(0, 0, 1), origin(0.0f);
  const std::vector<Case> cases = {
      {"the holder moves", [](Rig& r) { r.holder->transform().SetPosition({3, 0, 0}); }, {3, 0, 0}, z, 9.5f,
       origin, z},
      {"the holder turns", [](Rig& r) { r.holder->transform().SetRotation(math::Euler(0, 90, 0)); }, origin,
       {1, 0, 0}, 9.5f, origin, z},
      {"the holder grows", [](Rig& r) { r.holder->transform().SetLocalScale({2, 2, 2}); }, {0, 0.9f, 0}, z, 19.0f,
       {0, -5, 10}, {0, 1, 0}},
      {"the arm moves locally", [](Rig& r) { r.arm->transform().SetLocalPosition({0, 5, 0}); }, {0, 5, 0}, z, 9.5f,
       origin, z},
      {"the box moves to another parent",
       [](Rig& r) { r.target->transform().SetParent(&r.elsewhere->transform(), false); }, {-6, 0, 0}, z, 9.5f,
       origin, z},
      {"the holder moves while switched off",
       [](Rig& r) {
         r.holder->SetActive(false);
         r.holder->transform().SetPosition({3, 0, 0});
         r.holder->SetActive(true);
       },
       {3, 0, 0}, z, 9.5f, origin, z},
      {"the box's size field changes", [](Rig& r) { r.target->GetComponent<BoxCollider>()->Size = {1, 1, 3}; },
       origin, z, 8.5f, {}, {}},
      {"the box's centre field changes",
       [](Rig& r) { r.target->GetComponent<BoxCollider>()->Center = {0, 4, 0}; }, {0, 4, 0}, z, 9.5f, origin, z},
  };
  for (const Case& c : cases) {
    Rig r;
    r.holder = rt.CreateObject("holder");
    r.arm = rt.CreateObject("arm");
    r.arm->transform().SetParent(&r.holder->transform(), false);
    r.target = Box("target", {0, 0, 10});
    r.target->transform().SetParent(&r.arm->transform());
    r.elsewhere = rt.CreateObject("elsewhere");
    r.elsewhere->transform().SetPosition({-6, 0, 0});
    Steps(2);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(origin, z, &hit)) << c.label;
    ASSERT_NEAR(hit.distance, 9.5f, 1e-3f) << c.label;

    c.change(r);
    Steps(1);
    ASSERT_TRUE(Physics::Raycast(c.from, c.direction, &hit, 100.0f)) << c.label;
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.label;
    EXPECT_EQ(hit.collider.Get(), r.target->GetComponent<BoxCollider>()) << c.label;
    if (c.oldDirection != glm::vec3(0.0f)) {
      EXPECT_FALSE(Physics::Raycast(c.oldFrom, c.oldDirection, nullptr, 100.0f)) << c.label;
    }
    // A second step with nothing changed leaves it where it is.
    Steps(1);
    ASSERT_TRUE(Physics::Raycast(c.from, c.direction, &hit, 100.0f)) << c.label;
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.label;
    for (GameObject* o : {r.holder, r.elsewhere}) rt.DestroyImmediate(o);
    Steps(1);
  }
}

TEST_F(Following, LayerAndTriggerFieldsChangedByHandTakeEffect) {
  GameObject* box = Box("box", {0, 0, 10});
  Steps(2);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, nullptr, 100.0f, 1 << 0));

  box->layer = 5;
  Steps(1);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, nullptr, 100.0f, 1 << 0));
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, nullptr, 100.0f, 1 << 5));

  box->GetComponent<BoxCollider>()->IsTrigger = true;
  Steps(1);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, nullptr, 100.0f, 1 << 5, QueryTriggers::Ignore));
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, nullptr, 100.0f, 1 << 5, QueryTriggers::Collide));
}

TEST_F(Following, BodiesFollowObjectsAboveThemAndTheirPartsFollowTheirOwn) {
  // A kinematic body under a moving holder, with a part on a child object.
  GameObject* holder = rt.CreateObject("holder");
  GameObject* car = rt.CreateObject("car");
  car->transform().SetParent(&holder->transform(), false);
  car->transform().SetLocalPosition({0, 0, 10});
  GameObject* part = Box("part", {0, 0, 0});
  part->transform().SetParent(&car->transform(), false);
  auto* body = car->AddComponent<Rigidbody>();
  body->IsKinematic = true;
  body->ApplySettings();
  Steps(2);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit, 100.0f));
  ASSERT_NEAR(hit.distance, 9.5f, 1e-3f);

  holder->transform().SetPosition({0, 0, 5});
  Steps(1);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit, 100.0f));
  EXPECT_NEAR(hit.distance, 14.5f, 1e-3f);
  EXPECT_EQ(hit.rigidbody.Get(), body);

  part->transform().SetLocalPosition({0, 3, 0});  // the part moves within the body
  Steps(1);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, nullptr, 100.0f));
  ASSERT_TRUE(Physics::Raycast({0, 3, 0}, {0, 0, 1}, &hit, 100.0f));
  EXPECT_NEAR(hit.distance, 14.5f, 1e-3f);

  holder->transform().SetLocalScale({1, 2, 1});  // the part sits twice as high, twice as tall
  Steps(1);
  ASSERT_TRUE(Physics::Raycast({0, 6, 0}, {0, 0, 1}, &hit, 100.0f));
  EXPECT_NEAR(hit.distance, 14.5f, 1e-3f);
  EXPECT_TRUE(Physics::Raycast({0, 6.9f, 0}, {0, 0, 1}, nullptr, 100.0f));
}

TEST_F(Following, ABodyAtRestUnderATurnedParentFallsAsleepAndWakesWhenMoved) {
  // The pose a body writes to its object comes back through the parent's inverse with rounding;
  // taking it for a move by hand would wake the body every step.
  Box("ground", {0, -0.5f, 0}, {20, 1, 20});
  GameObject* holder = rt.CreateObject("holder");
  holder->transform().SetPosition({0.3f, 0.1f, -0.7f});
  holder->transform().SetRotation(math::Euler(0, 33, 0));
  holder->transform().SetLocalScale({1.1f, 1.1f, 1.1f});
  GameObject* crate = Box("crate", {0, 0.6f, 0});
  crate->transform().SetParent(&holder->transform());
  auto* body = crate->AddComponent<Rigidbody>();
  bool slept = false;
  for (int i = 0; i < 400 && !slept; ++i) {
    Steps(1);
    slept = body->IsSleeping();
  }
  ASSERT_TRUE(slept);
  const glm::vec3 rest = crate->transform().position();
  EXPECT_NEAR(rest.y, 0.5f, 0.02f);  // it stands on the ground (its world scale stayed 1)

  crate->transform().SetPosition(rest + glm::vec3(0, 2, 0));
  Steps(1);
  EXPECT_FALSE(body->IsSleeping());
  EXPECT_GT(crate->transform().position().y, rest.y + 1.5f);
  Steps(100);
  EXPECT_NEAR(crate->transform().position().y, rest.y, 0.05f);
}

}  // namespace
