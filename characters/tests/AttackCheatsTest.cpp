// A modified client sends its own body's attack and death commands straight to the host: what no
// honest client sends is refused, logged and counted, and the host's world is left as it was.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "characters/tests/CharacterMatch.h"
#include "characters/tests/DamageMatch.h"
#include "characters/tests/RayTargets.h"
#include "items/CharacterInventory.h"

namespace game::testing {
namespace {

constexpr int kRifle = 2;

uint64_t Refused(eng::net::NetworkSystem& net) { return net.counters().refusedRequests; }

class AttackCheats : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { eng::RegisterType<HitRecorder>(); }

  CharacterMatch match;
  HumanCharacter* hostCopy = nullptr;
  HumanCharacter* mine = nullptr;

  void SetUp() override {
    hostCopy = &match.SpawnPlayer(match.ClientConnection(), {0, 0, 0}, kShooterTemplate);
    ASSERT_TRUE(match.StepUntil([&] { return (mine = match.OnClient(*hostCopy)) != nullptr && mine->IsMine; }));
  }
};

TEST_F(AttackCheats, AttacksThatNameTheirOwnDamageOrAGunNotHeldAreRefused) {
  // A crowd of victims in front of the body: any one hit would show.
  HitRecorder& wall = PlaceTarget(match.host->rt, {0, 1, 3}, "Untagged", nullptr, {20, 20, 1});
  HumanCharacter& victim = match.SpawnAI({0, 0, 1.5f});
  const uint8_t victimHP = victim.HP.Get();
  struct Case {
    const char* command;
    std::function<void()> send;
  };
  const std::vector<Case> cases{
      {"CmddoDamage",
       [&] {
         mine->Command(&CharacterSystem::CmddoDamage, glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), uint8_t{8},
                       uint8_t{0}, uint8_t{0}, uint8_t{255}, 1000.0f, uint8_t{255}, int32_t{-1}, uint8_t{0});
       }},
      {"CmddoOverlapDamage",
       [&] {
         mine->Command(&CharacterSystem::CmddoOverlapDamage, glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), uint8_t{255},
                       1000.0f, -1.0f, int32_t{-1}, uint8_t{0});
       }},
      {"CmddoDamagebyItemIndex",  // empty hands
       [&] { mine->DoDamageByItemIndex({0, 1.5f, 0}, {0, 0, 1}, kRifle, 3); }},
  };
  for (const Case& c : cases) {
    match.host->rt.log().Clear();
    const uint64_t before = Refused(*match.host->net);
    {
      eng::Runtime::Scope scope(match.client->rt);
      c.send();
    }
    match.Step(8);
    EXPECT_EQ(Refused(*match.host->net), before + 1) << c.command;
    EXPECT_TRUE(match.host->rt.log().Contains(std::string("command ") + c.command + " from connection",
                                              eng::LogLevel::Warning))
        << c.command;
    EXPECT_TRUE(wall.Hits.empty()) << c.command;
    EXPECT_EQ(victim.HP.Get(), victimHP) << c.command;
  }
}

TEST_F(AttackCheats, AShotFiresOnlyTheGunInTheHandsWithItsCatalogueValues) {
  HitRecorder& wall = PlaceTarget(match.host->rt, {0, 1, 3}, "Untagged", nullptr, {20, 20, 1});
  {
    eng::Runtime::Scope scope(match.client->rt);
    mine->inventory->IsReady = true;  // as after its save record was loaded
    mine->inventory->EquipPrimaryItem(mine->inventory->AddItemByIndex(kRifle, 1, 0));
  }
  ASSERT_TRUE(match.StepUntil([&] { return hostCopy->HeldItemIndex() == kRifle; }, 20));
  const uint64_t before = Refused(*match.host->net);
  {
    eng::Runtime::Scope scope(match.client->rt);
    mine->DoDamageByItemIndex({0, 1.5f, 0}, {0, 0, 1}, kRifle + 1, 3);  // the pistol, left in the bag
  }
  match.Step(8);
  EXPECT_EQ(Refused(*match.host->net), before + 1);
  EXPECT_TRUE(wall.Hits.empty());
}

// The interaction ray starts at the body: one said to start across the map picks nothing up there.
TEST_F(AttackCheats, AnInteractionRayFromFarAwayPicksNothingUp) {
  HitRecorder& far = PlaceTarget(match.host->rt, {0, 1, 31});
  HitRecorder& near = PlaceTarget(match.host->rt, {0, 1, 2});
  const uint64_t before = Refused(*match.host->net);
  mine->Command(&CharacterSystem::CmdInteractive, glm::vec3(0, 1, 29.5f), glm::vec3(0, 0, 1));
  match.Step(5);
  EXPECT_TRUE(far.Heard.empty());
  EXPECT_EQ(Refused(*match.host->net), before + 1);
  mine->Command(&CharacterSystem::CmdInteractive, glm::vec3(0, 1, 0.5f), glm::vec3(0, 0, 1));
  match.Step(5);
  EXPECT_EQ(near.Heard, std::vector<std::string>{"Pickup"}) << "from the body it reaches";

  // A body that walked on while its reports were held back: its last report and its ray come in
  // the same frame, before the host has moved its copy. The ray starts at the body as reported.
  HitRecorder& ahead = PlaceTarget(match.host->rt, {0, 1, 7});
  {
    eng::Runtime::Scope scope(match.client->rt);
    mine->transform().SetPosition({0, 0, 5});
    mine->Command(&CharacterSystem::CmdUpdateTransform, glm::vec3(0, 0, 5), 0.0f);
    mine->Command(&CharacterSystem::CmdInteractive, glm::vec3(0, 1, 5), glm::vec3(0, 0, 1));
  }
  match.Step(5);
  EXPECT_EQ(ahead.Heard, std::vector<std::string>{"Pickup"}) << "an honest ray was refused";
  EXPECT_EQ(Refused(*match.host->net), before + 1);
}

TEST(DeathCheats, AClientCannotAnnounceADeath) {
  DamageMatch match;
  DamageProbe& crate = match.SpawnCrate({0, 0, 0}, match.ClientConnection());
  DamageProbe* copy = match.OnClient(crate);
  ASSERT_NE(copy, nullptr);
  const uint64_t before = Refused(*match.host->net);
  copy->Command(&DamageManager::CmdOnDead, int32_t{7}, int32_t{-1}, std::string("Kill"));
  match.Step(5);
  EXPECT_EQ(Refused(*match.host->net), before + 1);
  EXPECT_TRUE(match.host->rt.log().Contains("command CmdOnDead from connection", eng::LogLevel::Warning));
  EXPECT_EQ(crate.ThingDead, 0);
  EXPECT_EQ(copy->ThingDead, 0);
  EXPECT_EQ(crate.HP.Get(), 100);
}

// Every machine credits a kill to its attacker once, although the death call can overtake the
// synchronised attacker on its way to a client.
TEST(DeathCheats, EveryMachineSeesTheKillWithItsAttacker) {
  DamageMatch match;
  DamageProbe& crate = match.SpawnCrate();
  DamageProbe* copy = match.OnClient(crate);
  ASSERT_NE(copy, nullptr);
  crate.ApplyDamage(255, {0, 0, 1}, 5, 0);
  ASSERT_TRUE(match.StepUntil([&] { return copy->Killed == 1 && copy->HP.Get() == 0; }));
  match.Step(3);
  for (DamageProbe* side : {&crate, copy}) {
    EXPECT_EQ(side->Killed, 1);
    EXPECT_EQ(side->LastHitAtKill, 5) << "the attacker as OnKilled reads it";
  }
}

TEST(DeathCheats, RespawnOnlyWhenDeadAfterTheDelayInTheBodysOwnTeam) {
  DamageMatch match;
  DamageProbe& crate = match.SpawnCrate({0, 0, 0}, match.ClientConnection());
  DamageProbe* copy = match.OnClient(crate);
  ASSERT_NE(copy, nullptr);
  crate.Team = 2;
  crate.ApplyDamage(60, {}, 1, 0);
  match.Step(3);
  auto ask = [&](uint8_t team) {
    const uint64_t before = Refused(*match.host->net);
    copy->ReSpawn(team, 0);
    match.Step(3);
    return Refused(*match.host->net) == before;
  };
  EXPECT_FALSE(ask(2)) << "alive: no healing to full";
  EXPECT_EQ(crate.HP.Get(), 40);

  crate.ApplyDamage(255, {}, 1, 0);
  ASSERT_TRUE(match.StepUntil([&] { return !copy->IsAlive; }));
  EXPECT_FALSE(ask(2)) << "before the delay";
  match.RunFor(DamageManager::kDefaultRespawnDelaySeconds);
  EXPECT_FALSE(ask(5)) << "another team, immune to its hits";
  EXPECT_EQ(crate.HP.Get(), 0);
  EXPECT_EQ(crate.Team.Get(), 2);
  EXPECT_TRUE(match.host->rt.log().Contains("command CmdRespawn from connection", eng::LogLevel::Warning));

  EXPECT_TRUE(ask(2));
  ASSERT_TRUE(match.StepUntil([&] { return copy->IsAlive && crate.IsAlive; }));
  EXPECT_EQ(crate.HP.Get(), crate.HPmax);
}

}  // namespace
}  // namespace game::testing
