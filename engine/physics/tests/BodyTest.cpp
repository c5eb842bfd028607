// Bodies: gravity, the four force modes, explosions, kinematic and teleported bodies, the centre
// of mass, and bodies and colliders removed at run time.
#include "engine/physics/tests/PhysicsTestSupport.h"

using namespace eng;
using phys_test::PhysicsFixture;

namespace {

// Checks rigid bodies by building small scenes, running fixed steps and comparing poses and
// velocities with values worked out by hand. Floating supplies bodies without gravity, so that a
// push or a set velocity is the only thing moving them; it calls ApplySettings because Mass and
// UseGravity are plain fields changed after the component was added. Exact results get tight
// tolerances, while contacts only get bounds. Refused input is checked through the log as well as
// through the unchanged state.
class Bodies : public PhysicsFixture {
 protected:
  Rigidbody* Floating(const std::string& name, const glm::vec3& pos, float mass = 1.0f) {
    GameObject* o = Box(name, pos);
    auto* b = o->AddComponent<Rigidbody>();
    b->Mass = mass;
    b->UseGravity = false;
    b->ApplySettings();
    return b;
  }
};

TEST_F(Bodies, AFreeBodyFallsUnderGravity) {
  GameObject* crate = Box("crate", {0, 10, 0});
  auto* body = crate->AddComponent<Rigidbody>();
  Steps(50);  // one second
  // Bullet integrates velocity first: after n steps the drop is g dt² n(n+1)/2.
  const float dt = rt.time().fixedDeltaTime;
  // The drop is 9.81 * 0.0004 * 1275 = 5.003, not the 4.905 of the continuous formula, and the
  // tolerance is tight enough to tell them apart.
  EXPECT_NEAR(crate->transform().position().y, 10.0f - 9.81f * dt * dt * 50 * 51 / 2, 1e-3f);
  EXPECT_NEAR(body->velocity().y, -9.81f, 1e-3f);
  EXPECT_NEAR(body->speed(), 9.81f, 1e-3f);
}

TEST_F(Bodies, ForceModesChangeVelocityByTheirOwnRules) {
  struct Case {
    ForceMode mode;
    glm::vec3 push;
    float expectedSpeed;  // mass 2, one fixed step of 0.02 s
  };
  // Impulse gives 2 / 2 = 1, Force 100 / 2 * 0.02 = 1 and Acceleration 50 * 0.02 = 1 whatever the
  // mass. VelocityChange skips the mass too and gives 2.
  const Case cases[] = {
      {ForceMode::Impulse, {2, 0, 0}, 1.0f},
      {ForceMode::VelocityChange, {2, 0, 0}, 2.0f},
      {ForceMode::Force, {100, 0, 0}, 1.0f},
      {ForceMode::Acceleration, {50, 0, 0}, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // The mode's number also sets z, which keeps the bodies 10 apart so they never touch.
    Rigidbody* b = Floating("b" + std::to_string(static_cast<int>(c.mode)), {0, 0, 10.0f * static_cast<int>(c.mode)}, 2.0f);
    b->AddForce(c.push, c.mode);
    Steps(1);
    EXPECT_NEAR(b->velocity().x, c.expectedSpeed, 1e-4f);
    Steps(1);  // forces last one step; impulses are spent at once
    EXPECT_NEAR(b->velocity().x, c.expectedSpeed, 1e-4f);
  }
  // Off-centre pushes also turn the body.
  Rigidbody* spun = Floating("spun", {50, 0, 0});
  // The lever (0.5, 0, 0) crossed with the push (0, 0, 1) is (0, -0.5, 0), hence a negative spin
  // about y.
  spun->AddForceAtPosition({0, 0, 1}, spun->worldCenterOfMass() + glm::vec3(0.5f, 0, 0), ForceMode::Impulse);
  Steps(1);
  EXPECT_NEAR(spun->velocity().z, 1.0f, 1e-4f);
  EXPECT_LT(spun->angularVelocity().y, -0.1f);
  // At the centre of mass the spin adds nothing, so only the linear speed of 1 is left.
  EXPECT_NEAR(glm::length(spun->GetPointVelocity(spun->worldCenterOfMass())), 1.0f, 1e-3f);
}

TEST_F(Bodies, ExplosionsPushAwayFallingOffWithDistanceAndThrowUp) {
  Rigidbody* near = Floating("near", {2, 0, 0});
  Rigidbody* far = Floating("far", {0, 0, 4});
  // At distance 9 it lies beyond the radius of 8 and must get nothing at all.
  Rigidbody* outside = Floating("outside", {-9, 0, 0});
  Rigidbody* lifted = Floating("lifted", {0, 0, -2});
  for (Rigidbody* b : {near, far, outside}) b->AddExplosionForce(10.0f, {0, 0, 0}, 8.0f, 0.0f, ForceMode::Impulse);
  lifted->AddExplosionForce(10.0f, {0, 0, 0}, 8.0f, 3.0f, ForceMode::Impulse);
  Steps(1);
  EXPECT_NEAR(near->velocity().x, 10.0f * (1 - 2.0f / 8), 1e-3f);
  EXPECT_NEAR(far->velocity().z, 10.0f * (1 - 4.0f / 8), 1e-3f);
  EXPECT_EQ(outside->velocity(), glm::vec3(0.0f));
  // Aimed from a point 3 lower, the push runs along (0, 3, -2) and splits 7.5 into about 6.2 up
  // and -4.2 in z. The strength still follows the true distance of 2, as the length check below
  // shows.
  EXPECT_GT(lifted->velocity().y, 5.0f);
  EXPECT_LT(lifted->velocity().z, -2.0f);
  EXPECT_NEAR(glm::length(lifted->velocity()), 10.0f * (1 - 2.0f / 8), 1e-3f);
}

TEST_F(Bodies, KinematicBodiesFollowTheirObjectsAndPushOthers) {
  Box("ground", {0, -0.5f, 0}, {40, 1, 40});
  GameObject* pusher = Box("pusher", {-3, 1, 0}, {1, 2, 4});
  auto* kin = pusher->AddComponent<Rigidbody>();
  kin->SetKinematic(true);
  GameObject* crate = Box("crate", {0, 0.5f, 0});
  crate->AddComponent<Rigidbody>();
  Steps(10);
  EXPECT_NEAR(pusher->transform().position().y, 1.0f, 1e-5f) << "gravity does not act on kinematic bodies";
  // Moved a little before each step, 3 in all, so the body sweeps into the crate instead of
  // jumping past it. Its front face ends at 0.5, which puts the crate's centre near 1; the checks
  // ask for less.
  for (int i = 0; i < 60; ++i) {
    pusher->transform().SetPosition(pusher->transform().position() + glm::vec3(0.05f, 0, 0));
    Steps(1);
  }
  EXPECT_GT(crate->transform().position().x, 0.3f);
  EXPECT_GT(crate->transform().position().x, pusher->transform().position().x);

  // Switching back to dynamic lets it fall.
  kin->SetKinematic(false);
  // The pusher stands on the ground, so that has to go before it can fall.
  rt.Find("ground")->SetActive(false);
  const float before = pusher->transform().position().y;
  // Five steps drop it about 0.059, well past the 0.01 asked for.
  Steps(5);
  EXPECT_LT(pusher->transform().position().y, before - 0.01f);
}

TEST_F(Bodies, MovingTheObjectTeleportsADynamicBodyAndKeepsItsVelocity) {
  Rigidbody* b = Floating("b", {0, 0, 0});
  b->SetVelocity({1, 0, 0});
  Steps(1);
  b->transform().SetPosition({0, 20, 0});
  Steps(1);
  EXPECT_NEAR(b->transform().position().y, 20.0f, 1e-4f);
  // The teleport put x back to 0, so the 0.02 is this step's travel at 1 m/s: the velocity
  // survived.
  EXPECT_NEAR(b->transform().position().x, 0.02f, 1e-4f);
  EXPECT_NEAR(b->velocity().x, 1.0f, 1e-4f);
}

TEST_F(Bodies, CentreOfMassIsAutomaticUntilSet) {
  GameObject* car = rt.CreateObject("car");
  car->transform().SetPosition({0, 5, 0});
  GameObject* part = Box("part", {0, 0, 0});
  part->transform().SetParent(&car->transform(), false);
  part->transform().SetLocalPosition({0, 0, 2});
  auto* body = car->AddComponent<Rigidbody>();
  body->UseGravity = false;
  body->ApplySettings();
  // The car has no collider of its own, so its centre is that of its only part, 2 ahead.
  EXPECT_NEAR(body->centerOfMass().z, 2.0f, 1e-5f);
  EXPECT_NEAR(body->worldCenterOfMass().z, 2.0f, 1e-5f);
  body->SetCenterOfMass({0, -0.5f, 0});
  // The centre is given in the car's own space: 5 - 0.5 = 4.5.
  EXPECT_NEAR(body->worldCenterOfMass().y, 4.5f, 1e-5f);
  EXPECT_NEAR(body->worldCenterOfMass().z, 0.0f, 1e-5f);
  // The shape stays where it was: rays still find the part at z = 2.
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 5, -10}, {0, 0, 1}, &hit));
  // The part's near face, half a box before z = 2. Had the shape moved with the centre, the ray
  // would meet it elsewhere or miss.
  EXPECT_NEAR(hit.point.z, 1.5f, 1e-3f);
  Steps(5);
  EXPECT_NEAR(car->transform().position().y, 5.0f, 1e-4f) << "the object does not jump when the centre moves";
}

TEST_F(Bodies, DragSlowsABodyDown) {
  Rigidbody* slow = Floating("slow", {0, 0, 0});
  Rigidbody* free = Floating("free", {0, 0, 10});
  slow->SetDrag(2.0f);
  slow->SetVelocity({10, 0, 0});
  free->SetVelocity({10, 0, 0});
  Steps(50);
  EXPECT_NEAR(free->speed(), 10.0f, 1e-3f);
  // Ideal decay leaves 1.353. Taking 4 % off at each of 50 steps leaves about 1.30, so the
  // tolerance has to allow for stepwise damping.
  EXPECT_NEAR(slow->speed(), 10.0f * std::exp(-2.0f), 0.1f);
  slow->SetDrag(-1.0f);
  EXPECT_TRUE(rt.log().Contains("drag on \"slow\" refused"));
}

TEST_F(Bodies, BodiesAndCollidersCanBeRemovedAtRunTime) {
  Box("ground", {0, -0.5f, 0}, {20, 1, 20});
  GameObject* crate = Box("crate", {0, 3, 0});
  auto* body = crate->AddComponent<Rigidbody>();
  Steps(10);
  // Ten steps drop it about 0.216, so it is caught in mid-air, where a leftover body would go on
  // falling.
  const float fallen = crate->transform().position().y;
  EXPECT_LT(fallen, 3.0f);

  // Without its body the collider stays put as a static one, still hit by rays.
  rt.DestroyImmediate(body);
  Steps(10);
  // Compared almost exactly, since nothing may move a static collider.
  EXPECT_FLOAT_EQ(crate->transform().position().y, fallen);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, &hit));
  EXPECT_EQ(hit.gameObject.Get(), crate);
  EXPECT_FALSE(hit.rigidbody);
  EXPECT_EQ(world->BodyCount(), 0u);

  // A body that loses its only collider keeps falling; the ground no longer holds it.
  auto* again = crate->AddComponent<Rigidbody>();
  // Lets the new body enter the world with its collider, so that the removal happens to a live
  // body.
  Steps(1);
  rt.DestroyImmediate(crate->GetComponent<BoxCollider>());
  Steps(60);
  // On the ground the crate would rest at 0.5; falling freely it is far below -1 by now.
  EXPECT_LT(crate->transform().position().y, -1.0f);
  EXPECT_TRUE(again->InWorld());
}

TEST_F(Bodies, BadValuesAreRefusedWithALogLine) {
  Rigidbody* b = Floating("b", {0, 0, 0});
  const float nan = std::nanf("");
  b->AddForce({nan, 0, 0});
  b->SetVelocity({0, nan, 0});
  b->AddExplosionForce(10.0f, {0, 0, 0}, -1.0f);
  Steps(1);
  EXPECT_EQ(b->velocity(), glm::vec3(0.0f));
  // One line for each of the three bad calls above. Counted before the bad mass and size, which
  // log their own messages.
  EXPECT_EQ(rt.log().Count("refused"), 3);
  // Writing a field checks nothing; the bad mass is only noticed when ApplySettings reads it.
  b->Mass = -5.0f;
  b->ApplySettings();
  EXPECT_TRUE(rt.log().Contains("bad mass"));
  GameObject* bad = Box("bad", {0, 0, 0}, {-1, 1, 1});
  // The collider component stays on its object, but its shape is kept out of the world.
  EXPECT_FALSE(bad->GetComponent<Collider>()->InWorld());
  EXPECT_TRUE(rt.log().Contains("box size must be finite and not negative"));
}

}  // namespace
