// A zombie close up in the world, as a player meets one: its face and reaching arms fill the middle
// of the view under its red health bar. The picture stays beside the test as
// world_zombie_close_up.png.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <stb_image.h>

#include "app/GameStart.h"
#include "app/GameTypes.h"
#include "characters/CharacterSystem.h"
#include "characters/HumanCharacter.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/window/WindowModule.h"
#include "engine/window/tests/VirtualDisplay.h"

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

// The zombie's grey-green skin, lit or in shade; grass and leaves are a purer green (less red and
// blue for their green).
bool ZombieSkin(int r, int g, int b) { return g > r + 8 && g > b + 8 && r * 10 > g * 7 && b * 100 > g * 58; }
bool BarRed(int r, int g, int b) { return r > 150 && g < 80 && b < 80; }

TEST(CloseUpWindow, AZombieCloseUpShowsItsFaceArmsAndHealthBar) {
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
  // The nearest of the world's zombies steps up to the player, face to face.
  game::HumanCharacter* zombie = nullptr;
  for (game::HumanCharacter* h : rt.FindObjectsOfType<game::HumanCharacter>()) {
    if (h->gameObject().name.find("Zombie") != std::string::npos) zombie = h;
  }
  ASSERT_NE(zombie, nullptr) << "the world has zombies";
  const glm::vec3 at = body->transform().position();
  const glm::quat facing = body->transform().rotation();
  const glm::vec3 ahead = facing * glm::vec3(0, 0, 1);
  zombie->transform().SetPosition(at + glm::normalize(glm::vec3(ahead.x, 0, ahead.z)) * 2.2f);
  zombie->transform().SetRotation(facing * glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0)));
  step(1);
  const std::string path = "world_zombie_close_up.png";
  front->RequestScreenshot(path, 0.0);
  step(1);
  ASSERT_EQ(front->LastScreenshot(), path) << front->LastScreenshotError();
  const Picture shot = Load(path);
  ASSERT_EQ(shot.w, kWidth);
  EXPECT_GT(shot.Count(0.3f, 0.0f, 0.7f, 0.6f, ZombieSkin), 2000) << "its face and arms in the middle";
  EXPECT_GT(shot.Count(0.25f, 0.0f, 0.75f, 0.4f, BarRed), 200) << "the red health bar over its head";
  rt.Shutdown();
}

}  // namespace
