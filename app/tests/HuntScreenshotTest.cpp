// Zombies walking at the player with their health bars over them, drawn in the window on a virtual
// display and read back from the PNG.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include <stb_image.h>

#include "app/GameTypes.h"
#include "characters/AICharacterControllerNav.h"
#include "engine/anim/Animator.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/window/WindowModule.h"
#include "engine/window/tests/VirtualDisplay.h"

namespace {

// The window is smaller than the 800 by 600 virtual display, so it fits on it whole. The width is
// checked again on the PNG that is read back, and the pixel scan then goes by the size the file
// itself gives.
constexpr int kWidth = 480, kHeight = 270;

TEST(HuntScreenshot, ZombiesWalkTowardThePlayerUnderTheirHealthBars) {
  eng::VirtualDisplay display(800, 600);
  if (!display.ok()) GTEST_SKIP() << "no virtual display: " << display.why();
  eng::RuntimeOptions options;
  options.dataDir = VK_DATA_DIR;
  options.echoLevel = eng::LogLevel::Off;
  // The process id in the name keeps two runs of the test on one machine from sharing a store; the
  // picture's name below is built the same way.
  options.storePath = (std::filesystem::temp_directory_path() / ("vk_hunt_" + std::to_string(getpid()) + ".db")).string();
  app::RegisterGameTypes();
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
  ASSERT_TRUE(rt.scenes().LoadSceneNow("zombie_hunt", &error)) << error;

  eng::GameObject* player = rt.Find("Player");
  eng::GameObject* zombie = rt.Find("Zombie 2");
  ASSERT_TRUE(player && zombie);
  const float start = glm::distance(zombie->transform().position(), player->transform().position());
  const std::string path =
      (std::filesystem::temp_directory_path() / ("vk_hunt_" + std::to_string(getpid()) + ".png")).string();
  front->RequestScreenshot(path, 2.5);
  bool walked = false;
  // 200 steps of 1/60 s make about 3.3 s of game time, more than the 2.5 asked for with the
  // screenshot. The loop stops once the picture is no longer pending, and the bound turns a
  // picture that never comes into a failed check below instead of an endless wait.
  for (int i = 0; i < 200 && front->ScreenshotPending(); ++i) {
    rt.Step(1.0f / 60.0f);
    // Keeps the fact that the zombie was in "Walk" in at least one frame, as it may be in another
    // state by the time the picture is taken.
    walked = walked || zombie->GetComponent<eng::Animator>()->IsInState("Walk");
  }
  ASSERT_EQ(front->LastScreenshot(), path) << front->LastScreenshotError();
  EXPECT_LT(glm::distance(zombie->transform().position(), player->transform().position()), start - 1.5f)
      << "the zombie did not come closer";
  EXPECT_TRUE(walked);
  EXPECT_EQ(zombie->GetComponent<game::AICharacterControllerNav>()->ObjectTarget.Get(), player);

  int w = 0, h = 0, channels = 0;
  unsigned char* png = stbi_load(path.c_str(), &w, &h, &channels, 3);
  ASSERT_NE(png, nullptr);
  ASSERT_EQ(w, kWidth);
  // A health bar is bright red; below it (within a bar's width) stands a grey-blue shirt.
  int barPixels = 0, barsOverBodies = 0;
  // Rows follow each other without gaps, three bytes a pixel because three channels were asked
  // for: at width 480 the pixel x 10, y 2 starts at byte (2 * 480 + 10) * 3 = 2910.
  auto at = [&](int x, int y) { return png + (static_cast<size_t>(y) * w + x) * 3; };
  auto isBar = [](const unsigned char* p) { return p[0] > 150 && p[1] < 90 && p[2] < 90; };
  auto isShirt = [](const unsigned char* p) { return p[2] > p[0] + 10 && p[2] > 80 && p[1] < 160 && p[1] > 60; };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!isBar(at(x, y))) continue;
      ++barPixels;
      // Looks from 2 to 39 pixels straight down, stopping at the picture's lower edge. The break
      // lets a bar pixel count once at most, so both totals count pixels of bars, not whole bars.
      for (int dy = 2; dy < 40 && y + dy < h; ++dy) {
        if (isShirt(at(x, y + dy))) {
          ++barsOverBodies;
          break;
        }
      }
    }
  }
  stbi_image_free(png);
  std::filesystem::remove(path);
  std::filesystem::remove(options.storePath);
  EXPECT_GT(barPixels, 20) << "no health bar on the picture";
  EXPECT_GT(barsOverBodies, 10) << "no health bar stands over a zombie";
  rt.Shutdown();
}

}  // namespace
