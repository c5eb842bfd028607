// The survival needs between the host and a client: only the host changes them, the owner's device
// asks through commands, every client reads the host's values, and a device cannot feed or heal a
// body it does not own.
#include <gtest/gtest.h>

#include "characters/ApplyFood.h"
#include "characters/CharacterLiving.h"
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

TEST(NeedsNetwork, TheOwnersEatingDrinkingAndHealingReachTheHostAndComeBack) {
  CharacterMatch match;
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

  clientBody->ReSpawn(0);
  ASSERT_TRUE(match.StepUntil([&] { return clientBody->IsAlive && mine.onClient->Water.Get() == 100; }));
  EXPECT_EQ(mine.onHost->Hungry.Get(), 100);
  EXPECT_EQ(mine.onHost->Water.Get(), 100);
  EXPECT_EQ(mine.onClient->Hungry.Get(), 100);
}

TEST(NeedsNetwork, AConsumableUsedOnTheOwnersDeviceFeedsItsBodyOnTheHost) {
  CharacterMatch match;
  NeedsPair mine = SpawnWithNeeds(match, match.ClientConnection());
  ASSERT_TRUE(mine.onHost && mine.onClient);
  ASSERT_TRUE(match.StepUntil([&] { return mine.onClient->hasAuthority(); }));
  mine.onHost->Hungry = 50;
  match.Step(3);
  {
    eng::Runtime::Scope scope(match.client->rt);
    eng::GameObject* effect = match.client->rt.CreateObject("Food effect");
    auto* food = effect->AddComponent<ApplyFood>();
    food->FoodPlus = 25;
    food->DrinkPlus = 0;
    food->HealthPlus = 0;
    effect->transform().SetParent(&mine.onClient->transform());
  }
  ASSERT_TRUE(match.StepUntil([&] { return mine.onHost->Hungry.Get() == 75; }));
  EXPECT_TRUE(match.StepUntil([&] { return mine.onClient->Hungry.Get() == 75; }));
}

}  // namespace
}  // namespace game
