// A car on four wheel colliders: it rolls forward under motor torque and stops under brake torque.
#include "engine/physics/tests/PhysicsTestSupport.h"

using namespace eng;
using phys_test::PhysicsFixture;

namespace {

// Builds the car afresh for each test: a 1000 kg box with four wheels as child objects, parented
// before their local positions are set so that the corners count from the car. The tests index the
// wheels, so their order matters: 0 and 1 sit at z = +1.4, the front, 2 and 3 at the rear, and the
// odd ones at positive x.
class Car : public PhysicsFixture {
 protected:
  void SetUp() override {
    Box("ground", {0, -0.5f, 0}, {200, 1, 400});
    car = Box("car", {0, 1.0f, 0}, {1.8f, 0.5f, 4.0f});
    body = car->AddComponent<Rigidbody>();
    body->Mass = 1000.0f;
    body->ApplySettings();
    const glm::vec3 corners[] = {{-0.9f, -0.2f, 1.4f}, {0.9f, -0.2f, 1.4f}, {-0.9f, -0.2f, -1.4f}, {0.9f, -0.2f, -1.4f}};
    for (const auto& c : corners) {
      GameObject* w = rt.CreateObject("wheel");
      w->transform().SetParent(&car->transform(), false);
      w->transform().SetLocalPosition(c);
      wheels.push_back(w->AddComponent<WheelCollider>());
    }
  }
  void SetAll(float motor, float brake) {
    for (auto* w : wheels) {
      w->MotorTorque = motor;
      w->BrakeTorque = brake;
    }
  }
  GameObject* car = nullptr;
  Rigidbody* body = nullptr;
  std::vector<WheelCollider*> wheels;
};

TEST_F(Car, RollsForwardUnderTorqueAndStopsUnderBrake) {
  Steps(50);  // settle on the springs
  for (auto* w : wheels) {
    ASSERT_TRUE(w->isGrounded());
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_NEAR(hit.point.y, 0.0f, 0.02f);
    EXPECT_GT(hit.normal.y, 0.99f);
    EXPECT_EQ(hit.collider.Get(), rt.Find("ground")->GetComponent<Collider>());
    // At rest a wheel should carry about a quarter of the weight: 1000 * 9.81 / 4 = 2452.5, give
    // or take 300.
    EXPECT_NEAR(hit.force, 1000.0f * 9.81f / 4, 300.0f);
  }
  EXPECT_LT(body->speed(), 0.05f);
  const float z0 = car->transform().position().z;

  SetAll(400.0f, 0.0f);
  Steps(150);
  EXPECT_GT(body->velocity().z, 2.0f);
  EXPECT_LT(std::fabs(body->velocity().x), 0.1f) << "straight ahead";
  EXPECT_GT(car->transform().position().z, z0 + 3.0f);
  for (auto* w : wheels) EXPECT_GT(w->rpm(), 30.0f);
  WheelHit rolling;
  ASSERT_TRUE(wheels[3]->GetGroundHit(rolling));
  EXPECT_LT(std::fabs(rolling.sidewaysSlip), 0.2f);

  // One call clears the motor torque and sets the brake, so nothing drives the wheels while the
  // car slows.
  SetAll(0.0f, 3000.0f);
  Steps(200);
  EXPECT_LT(body->speed(), 0.05f);
  for (auto* w : wheels) EXPECT_NEAR(w->rpm(), 0.0f, 1.0f);
}

TEST_F(Car, SteeringTurnsTheCarTowardsPositiveX) {
  Steps(30);
  SetAll(300.0f, 0.0f);
  // Only the front pair steers; a positive angle swings the nose from +Z towards +X, which shows
  // as positive yaw.
  wheels[0]->SteerAngle = 20.0f;
  wheels[1]->SteerAngle = 20.0f;
  Steps(150);
  EXPECT_GT(car->transform().position().x, 0.5f);
  EXPECT_GT(car->transform().eulerAngles().y, 5.0f);
}

TEST_F(Car, AWheelInTheAirReportsNoContact) {
  // The wheel mounts start at y = 4.8, far above the ground's top at 0, and a single step is too
  // short to fall back.
  car->transform().SetPosition({0, 5, 0});
  Steps(1);
  for (auto* w : wheels) {
    WheelHit hit;
    EXPECT_FALSE(w->isGrounded());
    EXPECT_FALSE(w->GetGroundHit(hit));
  }
}

}  // namespace
