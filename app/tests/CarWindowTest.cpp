// In the world on a virtual display, the player walks up to a parked car, takes it with F and
// drives it with W: the picture is the view from the driver's seat, with the car's blue bonnet
// low in the middle, the road ahead above it and the dashboard line (name, speed, fuel) at the
// bottom. The pictures stay
// beside the test as car_on_foot.png and car_driving.png.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "app/tests/WorldWindowFixture.h"
#include "characters/CharacterSystem.h"
#include "characters/VehicleSeams.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/window/WindowModule.h"
#include "items/InventoryScreen.h"
#include "vehicles/Car.h"
#include "vehicles/CarDashboard.h"
#include "vehicles/CharacterDriver.h"
#include "vehicles/Seat.h"

namespace {

constexpr int kWidth = 640;  // the fixture's window

using app::testing::Picture;

// The car's paint, lit or in shade.
bool CarBlue(int r, int g, int b) { return b > 90 && b > r + 60 && b > g + 40; }
// The dashboard's yellow letters.
bool DashYellow(int r, int g, int b) { return r > 220 && g > 200 && b < 130; }

class CarWindow : public app::testing::WorldWindowFixture {};

TEST_F(CarWindow, TheViewFromTheDriversSeatOfACarDrivenWithTheKeyboard) {
  eng::GameObject* carObject = rt().Find("Car 2");
  ASSERT_NE(carObject, nullptr);
  auto* car = carObject->GetComponent<game::Car>();
  ASSERT_NE(car, nullptr);
  // Beside the parked car (it stands across the road, 2 m wide along z), facing it.
  const glm::vec3 parked = carObject->transform().position();
  body()->transform().SetPosition(parked + glm::vec3(0.0f, 0.05f, -3.0f));
  Step(10);

  const Picture onFoot = Shoot("car_on_foot.png");
  auto* input = rt().GetModule<eng::Input>();
  auto press = [&](eng::Key key, int frames) {
    input->KeyDown(key);
    Step(frames);
    input->KeyUp(key);
    Step(1);
  };
  press(eng::Key::F, 1);
  Step(5);
  auto* driver = body()->gameObject().GetComponent<game::CharacterDriver>();
  ASSERT_TRUE(driver->Seated()) << "F took the car";
  ASSERT_EQ(body()->transform().parent(), &car->SeatAt(0)->transform()) << "at the wheel";

  input->KeyDown(eng::Key::W);
  Step(60);
  const float moved = glm::length(carObject->transform().position() - parked);
  EXPECT_GT(moved, 3.0f) << "W drove the car";
  auto* engine = carObject->GetComponent<eng::AudioSource>();
  EXPECT_TRUE(engine->isPlaying());
  EXPECT_GT(engine->Pitch, 1.0f) << "the engine note rises with speed";
  game::PlayerVehicle* active = game::ActivePlayerVehicle(rt()).Get();
  ASSERT_NE(active, nullptr);
  EXPECT_GT(active->CurrentSpeed(), 2.0f);
  EXPECT_NE(carObject->GetComponent<game::CarDashboard>()->Line().find("km/h"), std::string::npos);
  game::InventoryScreen* screen = game::InventoryScreen::Of(rt());
  ASSERT_NE(screen, nullptr);
  EXPECT_FALSE(screen->QuickBar->activeSelf()) << "the quick bar gives way at the wheel";

  const Picture driving = Shoot("car_driving.png");
  input->KeyUp(eng::Key::W);
  ASSERT_EQ(driving.w, kWidth);
  // The eye follows the seat: the camera rides inside the cabin.
  EXPECT_LT(glm::length(body()->transform().position() - car->SeatAt(0)->transform().position()), 0.1f);
  // The bonnet fills much of the lower middle; above it the road runs on (no car shell in front()).
  EXPECT_GT(driving.Count(0.2f, 0.6f, 0.8f, 1.0f, CarBlue), 15000) << "the bonnet ahead, low in the view";
  EXPECT_LT(driving.Count(0.0f, 0.1f, 1.0f, 0.45f, CarBlue), 6000) << "the road ahead, not the inside of the car";
  EXPECT_GT(driving.Count(0.2f, 0.78f, 0.8f, 0.95f, DashYellow), 80) << "the dashboard line";
  EXPECT_LT(onFoot.Count(0.2f, 0.78f, 0.8f, 0.95f, DashYellow), 20) << "no dashboard on foot";

  press(eng::Key::F, 1);
  Step(5);
  EXPECT_FALSE(driver->Seated()) << "F again leaves the car";
  EXPECT_EQ(body()->transform().parent(), nullptr);
  Step(1);
  EXPECT_TRUE(screen->QuickBar->activeSelf()) << "and comes back on foot";
}

}  // namespace
