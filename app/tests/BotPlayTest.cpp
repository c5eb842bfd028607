// The bot plays the world "varnoketh" alone through the device's input, under the stepped clock:
// it walks, takes the gear lying about, shoots the zombies that come, eats when hungry, and plays on
// after it dies and comes back. The same seed makes the same game.
#include <cstdlib>

#include <gtest/gtest.h>

#include "app/GameStart.h"
#include "app/GameTypes.h"
#include "characters/CharacterLiving.h"
#include "characters/CharacterSystem.h"
#include "characters/PlayerBot.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "items/CharacterInventory.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

game::CharacterSystem* LocalBody(eng::Runtime& rt) {
  for (game::CharacterSystem* body : rt.FindObjectsOfType<game::CharacterSystem>()) {
    if (body->IsMine) return body;
  }
  return nullptr;
}

struct AloneInTheWorld {
  std::unique_ptr<eng::Runtime> rt;
  game::PlayerBot bot;

  explicit AloneInTheWorld(uint64_t seed) : bot(seed) {
    eng::RuntimeOptions options;
    options.dataDir = VK_DATA_DIR;
    options.echoLevel = std::getenv("VK_TEST_LOG") ? eng::LogLevel::Debug : eng::LogLevel::Off;
    rt = std::make_unique<eng::Runtime>(options);
    eng::Runtime::Scope scope(*rt);
    app::RegisterGameTypes();
    app::RegisterStartTypes();
    app::AddModules(*rt, true);
    std::string error;
    EXPECT_TRUE(rt->scenes().LoadSceneNow("mainmenu", &error)) << error;
    rt->Step(kFrame);
    app::LaunchPlan plan;
    plan.kind = app::LaunchKind::Single;
    plan.world = "varnoketh";
    plan.characterName = "Bot 1";
    EXPECT_TRUE(app::StartPlannedGame(*rt, plan, &error)) << error;
    for (int i = 0; i < 300 && !LocalBody(*rt); ++i) rt->Step(kFrame);
  }
  // The bot thinks, then the device runs its frame, as the executable's loop does.
  void Play(int frames) {
    eng::Runtime::Scope scope(*rt);
    for (int i = 0; i < frames; ++i) {
      bot.Think(*rt);
      rt->Step(kFrame);
    }
  }
  template <class Pred>
  bool PlayUntil(Pred done, int frames) {
    for (int i = 0; i < frames && !done(); ++i) Play(1);
    return done();
  }
};

TEST(BotPlay, WalksLootsFightsEatsDiesAndPlaysOnAfterTheRespawn) {
  AloneInTheWorld w(7);
  game::CharacterSystem* body = LocalBody(*w.rt);
  ASSERT_NE(body, nullptr);
  const glm::vec3 start = body->transform().position();
  const size_t carriedAtStart = body->inventory->Items.size();

  // The gear lies just ahead and the town's zombies come: it takes things and shoots.
  ASSERT_TRUE(w.PlayUntil([&] { return w.bot.counts().pickups >= 2 && w.bot.counts().shots >= 3; }, 4000))
      << "pickups " << w.bot.counts().pickups << ", shots " << w.bot.counts().shots;
  body = LocalBody(*w.rt);
  ASSERT_NE(body, nullptr);
  EXPECT_GT(glm::length(body->transform().position() - start), 1.0f) << "it walked";
  EXPECT_GT(body->inventory->Items.size(), carriedAtStart) << "what it took is in the inventory";

  // Hungry and thirsty, it finds food or drink in the inventory and eats; the needs rise.
  auto* needs = body->gameObject().GetComponent<game::CharacterLiving>();
  ASSERT_NE(needs, nullptr);
  needs->Hungry = uint8_t{20};
  needs->Water = uint8_t{20};
  ASSERT_TRUE(w.PlayUntil([&] { return w.bot.counts().meals >= 1; }, 3000)) << "no meal";
  body = LocalBody(*w.rt);
  ASSERT_NE(body, nullptr);
  needs = body->gameObject().GetComponent<game::CharacterLiving>();
  EXPECT_GT(needs->Hungry.Get() + needs->Water.Get(), 40);
  // With a zombie about again it takes its weapon back into the hands and strikes.
  const int shotsBefore = w.bot.counts().shots;
  EXPECT_TRUE(w.PlayUntil([&] { return w.bot.counts().shots > shotsBefore; }, 3000));

  // Killed, it waits for the world's respawn and then moves its new body.
  body->ApplyDamage(uint8_t{255}, glm::vec3(0, 0, 1), -1, uint8_t{99});
  ASSERT_TRUE(w.PlayUntil([&] { return w.bot.counts().respawns >= 1; }, 900))
      << "deaths " << w.bot.counts().deaths;
  EXPECT_GE(w.bot.counts().deaths, 1);
  game::CharacterSystem* again = LocalBody(*w.rt);
  ASSERT_NE(again, nullptr);
  const glm::vec3 back = again->transform().position();
  w.Play(300);
  again = LocalBody(*w.rt);
  ASSERT_NE(again, nullptr);
  EXPECT_GT(glm::length(again->transform().position() - back), 1.0f) << "it plays on after the respawn";
}

TEST(BotPlay, TheSameSeedPlaysTheSameGameAndAnotherSeedAnother) {
  auto play = [](uint64_t seed) {
    AloneInTheWorld w(seed);
    w.Play(300);
    game::CharacterSystem* body = LocalBody(*w.rt);
    return std::make_pair(body ? body->transform().position() : glm::vec3(-1e9f), w.bot.counts().shots);
  };
  const auto a = play(3), b = play(3), c = play(4);
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.second, b.second);
  EXPECT_NE(a.first, c.first);
}

}  // namespace
