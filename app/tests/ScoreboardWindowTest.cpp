// The scoreboard in the world on a virtual display: Tab shows it over the play with its title, its
// column heads and the playing character's row, and Tab again hides it. The picture stays beside the
// test as world_scoreboard.png; the shopkeeper's item store follows (world_item_store.png).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <stb_image.h>

#include "app/GameStart.h"
#include "app/GameTypes.h"
#include "characters/CharacterSystem.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "engine/window/WindowModule.h"
#include "engine/window/tests/VirtualDisplay.h"
#include "economy/NPCStore.h"
#include "economy/StoreTiles.h"
#include "network/ScoreManager.h"
#include "network/Scoreboard.h"

namespace {

constexpr int kWidth = 960, kHeight = 540;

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

// The board's dark panel, its gold title and its white row text.
bool PanelDark(int r, int g, int b) { return r < 45 && g < 50 && b < 60 && b >= r; }
bool TitleGold(int r, int g, int b) { return r > 200 && g > 160 && g < 215 && b < 90; }
bool RowWhite(int r, int g, int b) { return r > 200 && g > 200 && b > 200; }

TEST(WorldWindow, TabShowsTheScoreboardWithThePlayersRowAndTheShopkeeperHisStore) {
  eng::VirtualDisplay display(1024, 768);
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
  auto shoot = [&](const std::string& path) {
    front->RequestScreenshot(path, 0.0);
    step(1);
    EXPECT_EQ(front->LastScreenshot(), path) << front->LastScreenshotError();
    return Load(path);
  };
  const Picture before = shoot("world_before_scoreboard.png");

  auto* input = rt.GetModule<eng::Input>();
  auto tab = [&] {
    input->KeyDown(eng::Key::Tab);
    step(1);
    input->KeyUp(eng::Key::Tab);
    step(3);
  };
  tab();
  game::ScoreManager* scores = game::FindScoreManager(rt);
  ASSERT_NE(scores, nullptr);
  EXPECT_TRUE(scores->Toggle);
  std::vector<std::string> rows;
  for (game::GUIScoreBar* bar : rt.FindObjectsOfType<game::GUIScoreBar>()) rows.push_back(bar->Name->text);
  EXPECT_EQ(rows, std::vector<std::string>{body->UserName.Get()}) << "one row, the playing character's";
  ASSERT_FALSE(body->UserName.Get().empty());

  const Picture board = shoot("world_scoreboard.png");
  ASSERT_EQ(board.w, kWidth);
  // The panel fills the middle of the screen; its title sits at its top, the row under the heads.
  EXPECT_GT(board.Count(0.3f, 0.3f, 0.7f, 0.7f, PanelDark), before.Count(0.3f, 0.3f, 0.7f, 0.7f, PanelDark) + 20000)
      << "the dark board over the middle of the world";
  EXPECT_GT(board.Count(0.4f, 0.08f, 0.6f, 0.2f, TitleGold), 80) << "the gold title \"Scores\"";
  EXPECT_GT(board.Count(0.25f, 0.2f, 0.5f, 0.35f, RowWhite), 60) << "the player's name in the first row";

  tab();
  EXPECT_FALSE(scores->Toggle);
  const Picture after = shoot("world_after_scoreboard.png");
  EXPECT_LT(after.Count(0.3f, 0.3f, 0.7f, 0.7f, PanelDark), board.Count(0.3f, 0.3f, 0.7f, 0.7f, PanelDark) / 2)
      << "Tab again hides the board";

  // The shopkeeper's item counter: its store over the world, one tile per offer with its price.
  eng::GameObject* counter = rt.Find("Item Store");
  ASSERT_NE(counter, nullptr);
  counter->SendMessage("Dialog", eng::Ref<eng::GameObject>(&body->gameObject()));
  step(3);
  auto* store = counter->GetComponent<game::NPCStore>();
  ASSERT_TRUE(store->UiNpcStore->activeInHierarchy());
  int tiles = 0;
  for (game::GUIItemStore* tile : rt.FindObjectsOfType<game::GUIItemStore>()) tiles += tile->Price->text.empty() ? 0 : 1;
  EXPECT_EQ(tiles, static_cast<int>(store->ItensList.size()));
  const Picture shop = shoot("world_item_store.png");
  EXPECT_GT(shop.Count(0.3f, 0.2f, 0.7f, 0.8f, PanelDark), after.Count(0.3f, 0.2f, 0.7f, 0.8f, PanelDark) + 5000)
      << "the store's panel around its tiles";
  EXPECT_GT(shop.Count(0.55f, 0.2f, 0.75f, 0.8f, TitleGold), 150) << "the gold prices down the tiles' right side";
  rt.Shutdown();
}

}  // namespace
