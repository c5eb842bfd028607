// The survival needs between the host and a client: only the host changes them, the owner's device
// asks through commands, every client reads the host's values, and a device cannot feed or heal a
// body it does not own.
#include <gtest/gtest.h>

#include "characters/ApplyFood.h"
#include "characters/CharacterLiving.h"
#include "characters/ConsumableSeams.h"
#include "characters/FPSItemEquipment.h"
#include "characters/tests/CharacterMatch.h"
#include "engine/scene/Transform.h"

namespace game {
namespace {

using namespace game::testing;

struct NeedsPair {
  HumanCharacter* hostBody = nullptr;
  CharacterLiving* onHost = nullptr;
  CharacterLiving* onClient = nullptr;
};

NeedsPair SpawnWithNeeds(CharacterMatch& match, int connection) {
  NeedsPair pair;
  pair.hostBody = &match.SpawnPlayer(connection);
  pair.onHost = pair.hostBody->gameObject().GetComponent<CharacterLiving>();
  pair.onClient = match.client->Copy<CharacterLiving>(*pair.hostBody);
  EXPECT_NE(pair.onHost, nullptr);
  EXPECT_NE(pair.onClient, nullptr);
  return pair;
}

// A consumable of the catalogue: what using one gives.
class TestConsumable : public eng::Behaviour, public ConsumableItem {
 public:
  VK_COMPONENT(TestConsumable)
  NeedAmounts Amounts{20, 20, 20};
  NeedAmounts Gives() const override { return Amounts; }
  static void Describe(auto& t) {}
};

constexpr int kPistol = 3;  // a consumable in these tests, for want of food in the test catalogue

uint64_t Refused(CharacterMatch& match) { return match.host->net->counters().refusedRequests; }

TEST(NeedsNetwork, TheOwnersEatingDrinkingAndHealingReachTheHostUpToOneConsumable) {
  eng::RegisterType<TestConsumable>();
  CharacterMatch match;
  {
    eng::Runtime::Scope scope(match.host->rt);
    match.host->Catalogue()->GetFPSitem(kPistol)->gameObject().AddComponent<TestConsumable>();
  }
  NeedsPair mine = SpawnWithNeeds(match, match.ClientConnection());
  ASSERT_TRUE(mine.onHost && mine.onClient);
  ASSERT_TRUE(match.StepUntil([&] { return mine.onClient->hasAuthority(); }));
  mine.onHost->Hungry = 40;
  mine.onHost->Water = 95;
  mine.hostBody->HP = 30;
  match.Step(3);
  EXPECT_EQ(mine.onClient->Hungry.Get(), 40);

  mine.onClient->Eating(15);
  mine.onClient->Drinking(15);
  mine.onClient->Healing(15);
  ASSERT_TRUE(match.StepUntil([&] { return mine.onClient->Water.Get() == 100 && mine.onClient->Hungry.Get() == 55; }));
  EXPECT_EQ(mine.onHost->Hungry.Get(), 55);
  EXPECT_EQ(mine.onHost->Water.Get(), 100);
  EXPECT_EQ(mine.hostBody->HP.Get(), 45);
  EXPECT_EQ(Refused(match), 0u) << "what one consumable gives is an honest request";

  // A modified client asks for more than any consumable gives: cut to the best one's 20.
  mine.onClient->Command(&CharacterLiving::CmdEatUpdate, uint8_t{200});
  mine.onClient->Command(&CharacterLiving::CmdHealthUpdate, uint8_t{200});
  match.Step(5);
  EXPECT_EQ(mine.onHost->Hungry.Get(), 75);
  EXPECT_EQ(mine.hostBody->HP.Get(), 65);
  EXPECT_EQ(Refused(match), 2u);
  EXPECT_TRUE(match.host->rt.log().Contains("command CmdEatUpdate from connection", eng::LogLevel::Warning));
}

// Without a consumable in the catalogue a client cannot raise a need at all, nor feed the dead.
TEST(NeedsNetwork, AModifiedClientRaisesNothingWithoutAConsumableOrWhenDead) {
  CharacterMatch match;
  NeedsPair mine = SpawnWithNeeds(match, match.ClientConnection());
  ASSERT_TRUE(mine.onHost && mine.onClient);
  ASSERT_TRUE(match.StepUntil([&] { return mine.onClient->hasAuthority(); }));
  mine.onHost->Hungry = 40;
  mine.onHost->Water = 40;
  mine.hostBody->HP = 30;
  match.Step(3);
  auto sendAll = [&] {
    mine.onClient->Command(&CharacterLiving::CmdEatUpdate, uint8_t{50});
    mine.onClient->Command(&CharacterLiving::CmdDrinkUpdate, uint8_t{50});
    mine.onClient->Command(&CharacterLiving::CmdHealthUpdate, uint8_t{50});
    match.Step(5);
  };
  sendAll();
  EXPECT_EQ(mine.onHost->Hungry.Get(), 40);
  EXPECT_EQ(mine.onHost->Water.Get(), 40);
  EXPECT_EQ(mine.hostBody->HP.Get(), 30);
  EXPECT_EQ(Refused(match), 3u);

  mine.hostBody->ApplyDamage(255, {0, 1, 0}, -1, 0);
  match.Step(3);
  sendAll();
  EXPECT_EQ(mine.hostBody->HP.Get(), 0);
  EXPECT_FALSE(mine.hostBody->IsAlive);
  EXPECT_EQ(Refused(match), 6u);
  EXPECT_TRUE(match.host->rt.log().Contains("the body is dead", eng::LogLevel::Warning));
}

TEST(NeedsNetwork, ADeviceCannotFeedOrHealABodyItDoesNotOwn) {
  CharacterMatch match;
  NeedsPair hosts = SpawnWithNeeds(match, 0);
  ASSERT_TRUE(hosts.onHost && hosts.onClient);
  hosts.onHost->Hungry = 20;
  hosts.onHost->Water = 20;
  hosts.hostBody->HP = 20;
  match.Step(3);
  hosts.onClient->Eating(50);
  hosts.onClient->Drinking(50);
  hosts.onClient->Healing(50);
  hosts.onClient->CmdEatUpdate(50);  // a forged call runs only on the forger's own copy
  match.Step(10);
  EXPECT_EQ(hosts.onHost->Hungry.Get(), 20);
  EXPECT_EQ(hosts.onHost->Water.Get(), 20);
  EXPECT_EQ(hosts.hostBody->HP.Get(), 20);
}

TEST(NeedsNetwork, OnlyTheHostLowersNeedsAndHurtsAndClientsFollowIt) {
  CharacterMatch match;
  NeedsPair mine = SpawnWithNeeds(match, match.ClientConnection());
  ASSERT_TRUE(mine.onHost && mine.onClient);
  mine.onHost->Water = 0;
  match.Step(3);
  // A client running its own copy's steps changes nothing anywhere.
  for (int i = 0; i < 5; ++i) {
    mine.onClient->stomachUpdate();
    mine.onClient->hungryUpdate();
  }
  HumanCharacter* clientBody = match.OnClient(*mine.hostBody);
  ASSERT_NE(clientBody, nullptr);
  EXPECT_EQ(mine.onClient->Hungry.Get(), mine.onHost->Hungry.Get());
  EXPECT_EQ(mine.hostBody->HP.Get(), 100);

  match.RunFor(5.0f);
  EXPECT_LT(mine.hostBody->HP.Get(), 100) << "thirst hurts on the host";
  EXPECT_EQ(clientBody->HP.Get(), mine.hostBody->HP.Get());
  EXPECT_EQ(mine.onClient->Water.Get(), 0);
  EXPECT_EQ(mine.onClient->Hungry.Get(), mine.onHost->Hungry.Get());
}

TEST(NeedsNetwork, ARespawnRefillsTheNeedsOnEveryMachine) {
  CharacterMatch match;
  NeedsPair mine = SpawnWithNeeds(match, match.ClientConnection());
  ASSERT_TRUE(mine.onHost && mine.onClient);
  HumanCharacter* clientBody = match.OnClient(*mine.hostBody);
  ASSERT_NE(clientBody, nullptr);
  ASSERT_TRUE(match.StepUntil([&] { return clientBody->hasAuthority(); }));
  mine.onHost->Hungry = 7;
  mine.onHost->Water = 0;
  mine.hostBody->ApplyDamage(255, {0, 1, 0}, -1, 0);
  ASSERT_TRUE(match.StepUntil([&] { return !clientBody->IsAlive && mine.onClient->Hungry.Get() == 7; }));

  match.RunFor(DamageManager::kDefaultRespawnDelaySeconds + 0.1f);
  clientBody->ReSpawn(0);
  ASSERT_TRUE(match.StepUntil([&] { return clientBody->IsAlive && mine.onClient->Water.Get() == 100; }));
  EXPECT_EQ(mine.onHost->Hungry.Get(), 100);
  EXPECT_EQ(mine.onHost->Water.Get(), 100);
  EXPECT_EQ(mine.onClient->Hungry.Get(), 100);
}

// The host's own effect under a body is no request and gives what it says; the same effect made on
// a client's device (no consumable in the catalogue) asks for more than one gives and raises nothing.
TEST(NeedsNetwork, AFoodEffectOnTheHostFeedsTheBodyItIsPlacedUnder) {
  CharacterMatch match;
  NeedsPair mine = SpawnWithNeeds(match, match.ClientConnection());
  ASSERT_TRUE(mine.onHost && mine.onClient);
  ASSERT_TRUE(match.StepUntil([&] { return mine.onClient->hasAuthority(); }));
  mine.onHost->Hungry = 50;
  match.Step(3);
  auto placeFood = [](CharacterDevice& device, CharacterLiving& under) {
    eng::Runtime::Scope scope(device.rt);
    eng::GameObject* effect = device.rt.CreateObject("Food effect");
    auto* food = effect->AddComponent<ApplyFood>();
    food->FoodPlus = 25;
    food->DrinkPlus = 0;
    food->HealthPlus = 0;
    effect->transform().SetParent(&under.transform());
  };
  placeFood(*match.client, *mine.onClient);
  match.Step(5);
  EXPECT_EQ(mine.onHost->Hungry.Get(), 50);

  placeFood(*match.host, *mine.onHost);
  ASSERT_TRUE(match.StepUntil([&] { return mine.onHost->Hungry.Get() == 75; }));
  EXPECT_TRUE(match.StepUntil([&] { return mine.onClient->Hungry.Get() == 75; }));
}

}  // namespace
}  // namespace game
