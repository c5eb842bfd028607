// The scoreboard in the world on a virtual display: Tab shows it over the play with its title, its
// column heads and the playing character's row, and Tab again hides it. The picture stays beside the
// test as world_scoreboard.png; the shopkeeper's item store follows (world_item_store.png).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>


#include "app/tests/WorldWindowFixture.h"
#include "characters/CharacterSystem.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "engine/window/WindowModule.h"
#include "economy/NPCStore.h"
#include "economy/StoreTiles.h"
#include "network/ScoreManager.h"
#include "network/Scoreboard.h"

namespace {

constexpr int kWidth = 960, kHeight = 540;

using app::testing::Picture;

// The board's dark panel, its gold title and its white row text.
bool PanelDark(int r, int g, int b) { return r < 45 && g < 50 && b < 60 && b >= r; }
bool TitleGold(int r, int g, int b) { return r > 200 && g > 160 && g < 215 && b < 90; }
bool RowWhite(int r, int g, int b) { return r > 200 && g > 200 && b > 200; }

class ScoreboardWindow : public app::testing::WorldWindowFixture {
 protected:
  ScoreboardWindow() {
    width_ = kWidth;
    height_ = kHeight;
  }
};

TEST_F(ScoreboardWindow, TabShowsTheScoreboardWithThePlayersRowAndTheShopkeeperHisStore) {
  const Picture before = Shoot("world_before_scoreboard.png");

  auto* input = rt().GetModule<eng::Input>();
  auto tab = [&] {
    input->KeyDown(eng::Key::Tab);
    Step(1);
    input->KeyUp(eng::Key::Tab);
    Step(3);
  };
  tab();
  game::ScoreManager* scores = game::FindScoreManager(rt());
  ASSERT_NE(scores, nullptr);
  EXPECT_TRUE(scores->Toggle);
  std::vector<std::string> rows;
  for (game::GUIScoreBar* bar : rt().FindObjectsOfType<game::GUIScoreBar>()) rows.push_back(bar->Name->text);
  EXPECT_EQ(rows, std::vector<std::string>{body()->UserName.Get()}) << "one row, the playing character's";
  ASSERT_FALSE(body()->UserName.Get().empty());

  const Picture board = Shoot("world_scoreboard.png");
  ASSERT_EQ(board.w, kWidth);
  // The panel fills the middle of the screen; its title sits at its top, the row under the heads.
  EXPECT_GT(board.Count(0.3f, 0.3f, 0.7f, 0.7f, PanelDark), before.Count(0.3f, 0.3f, 0.7f, 0.7f, PanelDark) + 20000)
      << "the dark board over the middle of the world";
  EXPECT_GT(board.Count(0.4f, 0.08f, 0.6f, 0.2f, TitleGold), 80) << "the gold title \"Scores\"";
  EXPECT_GT(board.Count(0.25f, 0.2f, 0.5f, 0.35f, RowWhite), 60) << "the player's name in the first row";

  tab();
  EXPECT_FALSE(scores->Toggle);
  const Picture after = Shoot("world_after_scoreboard.png");
  EXPECT_LT(after.Count(0.3f, 0.3f, 0.7f, 0.7f, PanelDark), board.Count(0.3f, 0.3f, 0.7f, 0.7f, PanelDark) / 2)
      << "Tab again hides the board";

  // The shopkeeper's item counter: its store over the world, one tile per offer with its price.
  eng::GameObject* counter = rt().Find("Item Store");
  ASSERT_NE(counter, nullptr);
  counter->SendMessage("Dialog", eng::Ref<eng::GameObject>(&body()->gameObject()));
  Step(3);
  auto* store = counter->GetComponent<game::NPCStore>();
  ASSERT_TRUE(store->UiNpcStore->activeInHierarchy());
  int tiles = 0;
  for (game::GUIItemStore* tile : rt().FindObjectsOfType<game::GUIItemStore>()) tiles += tile->Price->text.empty() ? 0 : 1;
  EXPECT_EQ(tiles, static_cast<int>(store->ItensList.size()));
  const Picture shop = Shoot("world_item_store.png");
  EXPECT_GT(shop.Count(0.3f, 0.2f, 0.7f, 0.8f, PanelDark), after.Count(0.3f, 0.2f, 0.7f, 0.8f, PanelDark) + 5000)
      << "the store's panel around its tiles";
  EXPECT_GT(shop.Count(0.55f, 0.2f, 0.75f, 0.8f, TitleGold), 150) << "the gold prices down the tiles' right side";
  
}

}  // namespace
