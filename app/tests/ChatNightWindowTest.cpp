// The world in the window on a virtual display: chat lines over the world (the sender's name in
// yellow, the text in white, the line under them while typing) and the same world at night (a dark
// sky, a dark field). The pictures stay beside the test as world_no_chat.png, world_chat.png,
// world_day.png and world_night.png.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <stb_image.h>

#include "app/GameStart.h"
#include "app/GameTypes.h"
#include "characters/CharacterSystem.h"
#include "core/Quarnel.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Gui.h"
#include "engine/window/WindowModule.h"
#include "engine/window/tests/VirtualDisplay.h"
#include "network/ChatLog.h"
#include "network/DayNightCycle.h"
#include "network/NetworkSyncObject.h"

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
  // Mean of r + g + b over the box.
  double Brightness(float x0, float y0, float x1, float y1) const {
    double sum = 0;
    int n = 0;
    Count(x0, y0, x1, y1, [&](int r, int g, int b) {
      sum += r + g + b;
      ++n;
      return true;
    });
    return n ? sum / n : 0;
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

bool Yellow(int r, int g, int b) { return r > 200 && g > 200 && b < 90; }
bool NearWhite(int r, int g, int b) { return r > 215 && g > 215 && b > 215; }

class WorldInWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!display_.ok()) GTEST_SKIP() << "no virtual display: " << display_.why();
    app::RegisterGameTypes();
    app::RegisterStartTypes();
    eng::RuntimeOptions options;
    options.dataDir = VK_DATA_DIR;
    options.echoLevel = eng::LogLevel::Off;
    rt_ = std::make_unique<eng::Runtime>(options);
    scope_ = std::make_unique<eng::Runtime::Scope>(*rt_);
    app::AddModules(*rt_, false);
    eng::FrontEndOptions view;
    view.window.width = kWidth;
    view.window.height = kHeight;
    view.window.vsync = false;
    std::string error;
    front_ = eng::WindowModule::Attach(*rt_, view, &error);
    ASSERT_NE(front_, nullptr) << error;
    ASSERT_TRUE(rt_->scenes().LoadSceneNow("mainmenu", &error)) << error;
    Step(1);
    app::LaunchPlan plan;
    plan.kind = app::LaunchKind::Single;
    plan.world = "varnoketh";
    ASSERT_TRUE(app::StartPlannedGame(*rt_, plan, &error)) << error;
    for (int i = 0; i < 300 && !body_; ++i) {
      Step(1);
      for (game::CharacterSystem* c : rt_->FindObjectsOfType<game::CharacterSystem>()) {
        if (c->IsMine) body_ = c;
      }
    }
    ASSERT_NE(body_, nullptr);
    Step(20);
  }
  void TearDown() override {
    if (rt_) rt_->Shutdown();
  }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) rt_->Step(1.0f / 30.0f);
  }
  void Press(eng::Key key, const char* name) {
    auto* input = rt_->GetModule<eng::Input>();
    input->KeyDown(key);
    rt_->GetModule<eng::ui::Gui>()->KeyDown(name);
    Step(1);
    input->KeyUp(key);
    Step(1);
  }
  Picture Shoot(const std::string& name) {
    const std::string path = std::string(VK_SHOT_DIR) + "/" + name;
    front_->RequestScreenshot(path, 0.0);
    Step(1);
    EXPECT_EQ(front_->LastScreenshot(), path) << front_->LastScreenshotError();
    return Load(path);
  }

  eng::VirtualDisplay display_{800, 600};
  std::unique_ptr<eng::Runtime> rt_;
  std::unique_ptr<eng::Runtime::Scope> scope_;
  eng::WindowModule* front_ = nullptr;
  game::CharacterSystem* body_ = nullptr;
};

TEST_F(WorldInWindow, ChatLinesOverTheWorld) {
  game::NetworkSyncObject* shared = game::NetworkObject(*rt_);
  ASSERT_NE(shared, nullptr);
  game::ChatLog* chat = shared->chatLog.Get();
  ASSERT_NE(chat, nullptr);
  const Picture before = Shoot("world_no_chat.png");
  for (const char* text : {"Anyone near the road?", "<color=yellow>Zombies</color> by the <b>barn</b>"}) {
    Press(eng::Key::Return, "Return");
    rt_->GetModule<eng::ui::Gui>()->TypeText(text);
    Step(1);
    Press(eng::Key::Return, "Return");
  }
  Step(2);
  const std::string name = body_->UserName.Get();
  ASSERT_EQ(chat->Log, "\n<color=yellow>" + name + " : </color>Anyone near the road?\n<color=yellow>" + name +
                           " : </color>Zombies by the barn");
  Press(eng::Key::Return, "Return");
  rt_->GetModule<eng::ui::Gui>()->TypeText("on my way");
  Step(2);
  const Picture shot = Shoot("world_chat.png");
  ASSERT_EQ(shot.w, kWidth);
  // The log's last lines end at y 210 of the window's 360, from x 10; the input line is under them.
  const int yellow = shot.Count(0.0f, 0.35f, 0.3f, 0.6f, Yellow);
  EXPECT_GT(yellow, 40) << "two names in yellow";
  EXPECT_LT(before.Count(0.0f, 0.35f, 0.3f, 0.6f, Yellow), yellow / 10);
  EXPECT_GT(shot.Count(0.1f, 0.35f, 0.6f, 0.6f, NearWhite), before.Count(0.1f, 0.35f, 0.6f, 0.6f, NearWhite) + 60)
      << "the lines' white text";
  EXPECT_NE(rt_->GetModule<eng::ui::Gui>()->FindControl(game::ChatLog::kInputName), nullptr);
  Press(eng::Key::Escape, "Escape");
}

TEST_F(WorldInWindow, TheWorldAtNight) {
  auto* cycle = rt_->FindObjectOfType<game::DayNightCycle>();
  ASSERT_NE(cycle, nullptr);
  const Picture day = Shoot("world_day.png");
  cycle->SetTimeOfDay(0.75f);  // midnight
  Step(3);
  EXPECT_NEAR(cycle->Timer, 0.75f, 0.01f);
  const Picture night = Shoot("world_night.png");
  ASSERT_EQ(night.w, kWidth);
  // Sky above, field below: both far darker than by day, and the night sky is blue-black.
  EXPECT_GT(day.Brightness(0, 0, 1, 0.3f), 300);
  EXPECT_LT(night.Brightness(0, 0, 1, 0.3f), 90);
  // The field between the houses and the status strip along the bottom (which keeps its colours).
  EXPECT_LT(night.Brightness(0, 0.62f, 1, 0.8f), day.Brightness(0, 0.62f, 1, 0.8f) / 3);
  EXPECT_GT(night.Count(0, 0, 1, 0.3f, [](int r, int g, int b) { return b > r && b < 70; }),
            int(0.8 * night.w * night.h * 0.3));
}

}  // namespace
