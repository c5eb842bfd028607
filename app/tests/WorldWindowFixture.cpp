/*
 * Boots the whole game in a real window on a virtual display, plays it into a single-player world
 * and measures what is drawn. SetUp goes through the menu scene and the planned start until a
 * character marked as its own exists. After that, tests drive frames and keys, and a screenshot
 * goes to disk and comes back as a picture whose pixels can be counted or averaged.
 */
#include "app/tests/WorldWindowFixture.h"

#include <algorithm>

#include <stb_image.h>

#include "app/GameStart.h"
#include "app/GameTypes.h"
#include "engine/input/Input.h"
#include "engine/ui/Gui.h"

namespace app::testing {

// Corners are fractions of the picture, so 0.5 to 1 across a 1280 wide picture covers columns 640
// to 1279.
int Picture::Count(float x0, float y0, float x1, float y1, const std::function<bool(int, int, int)>& is) const {
  return CountPixels(int(x0 * w), int(y0 * h), int(x1 * w), int(y1 * h), is);
}

int Picture::CountPixels(int x0, int y0, int x1, int y1, const std::function<bool(int, int, int)>& is) const {
  int n = 0;
  // The far edges are exclusive, and clamping lets a rectangle hang over the picture without
  // reading outside it.
  for (int y = std::max(0, y0); y < std::min(h, y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
      const unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
      n += is(p[0], p[1], p[2]) ? 1 : 0;
    }
  }
  return n;
}

double Picture::Brightness(float x0, float y0, float x1, float y1) const {
  double sum = 0;
  int n = 0;
  // Count serves only as the pixel walk here; its result is dropped.
  Count(x0, y0, x1, y1, [&](int r, int g, int b) {
    sum += r + g + b;
    ++n;
    return true;
  });
  // The mean of r + g + b, so white gives 765, not 255; an empty area gives 0.
  return n ? sum / n : 0;
}

Picture LoadPicture(const std::string& path) {
  Picture pic;
  int channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &pic.w, &pic.h, &channels, 3);
  if (data) pic.rgb.assign(data, data + size_t(pic.w) * pic.h * 3);
  if (data) stbi_image_free(data);
  return pic;
}

void WorldWindowFixture::SetUp() {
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
  view.window.width = width_;
  view.window.height = height_;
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
  // Waits at most 300 frames, ten seconds of game time.
  for (int i = 0; i < 300 && !body_; ++i) {
    Step(1);
    for (game::CharacterSystem* c : rt_->FindObjectsOfType<game::CharacterSystem>()) {
      if (c->IsMine) body_ = c;
    }
  }
  ASSERT_NE(body_, nullptr) << "the world made the player's body";
  Step(20);
}

void WorldWindowFixture::TearDown() {
  // GoogleTest calls this even after SetUp skipped, when no runtime was made.
  if (rt_) rt_->Shutdown();
}

void WorldWindowFixture::Step(int frames) {
  for (int i = 0; i < frames; ++i) rt_->Step(1.0f / 30.0f);
}

void WorldWindowFixture::Press(eng::Key key) {
  auto* input = rt_->GetModule<eng::Input>();
  input->KeyDown(key);
  // Gui gets the key separately, by name.
  rt_->GetModule<eng::ui::Gui>()->KeyDown(std::string(eng::KeyName(key)));
  Step(1);
  input->KeyUp(key);
  Step(1);
}

Picture WorldWindowFixture::Shoot(const std::string& name) {
  const std::string path = std::string(VK_SHOT_DIR) + "/" + name;
  front_->RequestScreenshot(path, 0.0);
  // The requested shot is taken during this frame.
  Step(1);
  EXPECT_EQ(front_->LastScreenshot(), path) << front_->LastScreenshotError();
  return LoadPicture(path);
}

}  // namespace app::testing
