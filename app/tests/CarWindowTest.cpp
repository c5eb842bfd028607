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
#include <stb_image.h>

#include "app/GameStart.h"
#include "app/GameTypes.h"
#include "characters/CharacterSystem.h"
#include "characters/VehicleSeams.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/window/WindowModule.h"
#include "engine/window/tests/VirtualDisplay.h"
#include "vehicles/Car.h"
#include "vehicles/CarDashboard.h"
#include "vehicles/CharacterDriver.h"
#include "vehicles/Seat.h"

namespace {

constexpr int kWidth = 640, kHeight = 360;

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  int Count(float x0, float y0, float x1, float y1, const std::function<bool(int, int, int)>& is) const {
    int n = 0;
    for (int y = int(y0 * h); y < int(y1 * h); ++y) {
      for (int x = int(x0 * w); x < int(x1 * w); ++x) {
        const unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
        n += is(p[0], p[1], p[2]) ? 1 : 0;
      }
    }
    return n;
  }
};

Picture Load(const std::string& path) {
  Picture pic;
  int channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &pic.w, &pic.h, &channels, 3);
  if (data) pic.rgb.assign(data, data + size_t(pic.w) * pic.h * 3);
  if (data) stbi_image_free(data);
  return pic;
}

// The car's paint, lit or in shade.
bool CarBlue(int r, int g, int b) { return b > 90 && b > r + 60 && b > g + 40; }
// The dashboard's yellow letters.
bool DashYellow(int r, int g, int b) { return r > 220 && g > 200 && b < 130; }

TEST(CarWindow, TheViewFromTheDriversSeatOfACarDrivenWithTheKeyboard) {
  eng::VirtualDisplay display(800, 600);
  if (!display.ok()) GTEST_SKIP() << "no virtual display: " << display.why();
  app::RegisterGameTypes();
  app::RegisterStartTypes();
  eng::RuntimeOptions options;
  options.dataDir = VK_DATA_DIR;
  options.echoLevel = eng::LogLevel::Off;
  eng::Runtime rt(options);
  eng::Runtime::Scope scope(rt);
  app::AddModules(rt, false);
  eng::FrontEndOptions view;
  view.window.width = kWidth;
  view.window.height = kHeight;
  view.window.vsync = false;
  std::string error;
  eng::WindowModule* front = eng::WindowModule::Attach(rt, view, &error);
  ASSERT_NE(front, nullptr) << error;
  auto step = [&](int frames) {
    for (int i = 0; i < frames; ++i) rt.Step(1.0f / 30.0f);
  };
  ASSERT_TRUE(rt.scenes().LoadSceneNow("mainmenu", &error)) << error;
  step(1);
  app::LaunchPlan plan;
  plan.kind = app::LaunchKind::Single;
  plan.world = "varnoketh";
  ASSERT_TRUE(app::StartPlannedGame(rt, plan, &error)) << error;
  game::CharacterSystem* body = nullptr;
  for (int i = 0; i < 300 && !body; ++i) {
    step(1);
    for (game::CharacterSystem* c : rt.FindObjectsOfType<game::CharacterSystem>()) {
      if (c->IsMine) body = c;
    }
  }
  ASSERT_NE(body, nullptr);
  step(20);
  eng::GameObject* carObject = rt.Find("Car 2");
  ASSERT_NE(carObject, nullptr);
  auto* car = carObject->GetComponent<game::Car>();
  ASSERT_NE(car, nullptr);
  // Beside the parked car (it stands across the road, 2 m wide along z), facing it.
  const glm::vec3 parked = carObject->transform().position();
  body->transform().SetPosition(parked + glm::vec3(0.0f, 0.05f, -3.0f));
  step(10);

  auto shoot = [&](const std::string& path) {
    front->RequestScreenshot(path, 0.0);
    step(1);
    EXPECT_EQ(front->LastScreenshot(), path) << front->LastScreenshotError();
    return Load(path);
  };
  const Picture onFoot = shoot("car_on_foot.png");
  auto* input = rt.GetModule<eng::Input>();
  auto press = [&](eng::Key key, int frames) {
    input->KeyDown(key);
    step(frames);
    input->KeyUp(key);
    step(1);
  };
  press(eng::Key::F, 1);
  step(5);
  auto* driver = body->gameObject().GetComponent<game::CharacterDriver>();
  ASSERT_TRUE(driver->Seated()) << "F took the car";
  ASSERT_EQ(body->transform().parent(), &car->SeatAt(0)->transform()) << "at the wheel";

  input->KeyDown(eng::Key::W);
  step(60);
  const float moved = glm::length(carObject->transform().position() - parked);
  EXPECT_GT(moved, 3.0f) << "W drove the car";
  auto* engine = carObject->GetComponent<eng::AudioSource>();
  EXPECT_TRUE(engine->isPlaying());
  EXPECT_GT(engine->Pitch, 1.0f) << "the engine note rises with speed";
  game::PlayerVehicle* active = game::ActivePlayerVehicle(rt).Get();
  ASSERT_NE(active, nullptr);
  EXPECT_GT(active->CurrentSpeed(), 2.0f);
  EXPECT_NE(carObject->GetComponent<game::CarDashboard>()->Line().find("km/h"), std::string::npos);

  const Picture driving = shoot("car_driving.png");
  input->KeyUp(eng::Key::W);
  ASSERT_EQ(driving.w, kWidth);
  // The eye follows the seat: the camera rides inside the cabin.
  EXPECT_LT(glm::length(body->transform().position() - car->SeatAt(0)->transform().position()), 0.1f);
  // The bonnet fills much of the lower middle; above it the road runs on (no car shell in front).
  EXPECT_GT(driving.Count(0.2f, 0.6f, 0.8f, 1.0f, CarBlue), 15000) << "the bonnet ahead, low in the view";
  EXPECT_LT(driving.Count(0.0f, 0.1f, 1.0f, 0.45f, CarBlue), 6000) << "the road ahead, not the inside of the car";
  EXPECT_GT(driving.Count(0.2f, 0.78f, 0.8f, 0.95f, DashYellow), 80) << "the dashboard line";
  EXPECT_LT(onFoot.Count(0.2f, 0.78f, 0.8f, 0.95f, DashYellow), 20) << "no dashboard on foot";

  press(eng::Key::F, 1);
  step(5);
  EXPECT_FALSE(driver->Seated()) << "F again leaves the car";
  EXPECT_EQ(body->transform().parent(), nullptr);
  rt.Shutdown();
}

}  // namespace
