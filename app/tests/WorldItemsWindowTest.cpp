// The world's boxes in the window on a virtual display: a treasure box and a storage box seen by the
// player standing in front of each. The pictures stay beside the test as world_treasure_box.png and
// world_storage_box.png.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <stb_image.h>

#include "app/GameStart.h"
#include "app/GameTypes.h"
#include "characters/CharacterSystem.h"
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

// The treasure box's gold, lit or in shade.
bool BoxGold(int r, int g, int b) { return r > 110 && g > 80 && b < 70 && r > g && g > b + 30; }
// The storage box's slate blue: blue above red and green, darker than the sky.
bool SlateBlue(int r, int g, int b) { return b > r + 25 && b > g + 12 && b < 190; }

TEST(WorldItemsWindow, ATreasureBoxAndAStorageBoxStandInTheWorld) {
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

  auto shootFrom = [&](const std::string& box, const std::string& path) {
    const eng::GameObject* target = rt.Find(box);
    EXPECT_NE(target, nullptr) << box;
    if (!target) return Picture{};
    const glm::vec3 at = target->transform().position();
    body->transform().SetPosition(glm::vec3(at.x, 0.0f, at.z - 3.0f));  // facing the box
    step(10);
    front->RequestScreenshot(path, 0.0);
    step(1);
    EXPECT_EQ(front->LastScreenshot(), path) << front->LastScreenshotError();
    return Load(path);
  };
  const Picture treasure = shootFrom("Treasure Box 2", "world_treasure_box.png");
  ASSERT_EQ(treasure.w, kWidth);
  // Above the status strip along the bottom, whose food row is orange too.
  EXPECT_GT(treasure.Count(0.35f, 0.45f, 0.65f, 0.8f, BoxGold), 1500) << "the gold box ahead, low in the middle";
  const Picture storage = shootFrom("Storage Box 2", "world_storage_box.png");
  ASSERT_EQ(storage.w, kWidth);
  EXPECT_GT(storage.Count(0.3f, 0.45f, 0.7f, 1.0f, SlateBlue), 1500) << "the storage box ahead";
  EXPECT_LT(storage.Count(0.35f, 0.45f, 0.65f, 0.8f, BoxGold), treasure.Count(0.35f, 0.45f, 0.65f, 0.8f, BoxGold) / 4);
  rt.Shutdown();
}

}  // namespace
