// The survival needs on the host: filling up to the maximum, the periods at which food and water
// fall, the damage while one is empty, death and respawn, and the eat-and-drink effect of a
// consumable.
#include <gtest/gtest.h>

#include "characters/ApplyFood.h"
#include "characters/CharacterLiving.h"
#include "characters/tests/CharacterMatch.h"
#include "engine/scene/Transform.h"

namespace game {
namespace {

using namespace game::testing;

// Takes the base class so that the tests can pass a HumanCharacter directly. The reference points
// into the spawned body, so it must not be used after its match is gone.
CharacterLiving& NeedsOf(CharacterSystem& body) {
  CharacterLiving* living = body.gameObject().GetComponent<CharacterLiving>();
  EXPECT_NE(living, nullptr) << "the test player carries its needs";
  return *living;
}

TEST(NeedsRules, AddingMoreThanTheRoomLeftFillsToTheMaximum) {
  struct Case {
    uint8_t value, max, num, expected;
  };
  // 95 + 10 has only 5 of room and stops at 100, while 50 + 10 fits and gives 60. The other rows
  // try the ends of the range: adding 255 to nothing, adding nothing to a full need, a maximum of
  // 0 that leaves no room, and 200 + 50 landing exactly on 250.
  for (const Case c : {Case{95, 100, 10, 100}, Case{50, 100, 10, 60}, Case{90, 100, 10, 100}, Case{0, 100, 255, 100},
                       Case{100, 100, 0, 100}, Case{0, 0, 1, 0}, Case{200, 250, 50, 250},
                       Case{120, 100, 5, 100}}) {  // a stored value above its maximum comes down to it
    // The casts keep the message readable: a uint8_t is streamed as a character, so 95 would print
    // as an underscore.
    EXPECT_EQ(FillNeed(c.value, c.max, c.num), c.expected) << int(c.value) << "+" << int(c.num) << " of " << int(c.max);
  }
}

TEST(NeedsRules, TheHostsCommandsRaiseFoodWaterAndHealthUpToTheirMaxima) {
  CharacterMatch match(false);
  HumanCharacter& body = match.SpawnPlayer(0);
  CharacterLiving& living = NeedsOf(body);
  EXPECT_EQ(living.character.Get(), &body);

  living.Hungry = 95;
  living.Water = 40;
  body.HP = 50;
  // No frame runs between these calls and the checks, so the amounts must take effect at once and
  // no periodic fall can disturb the numbers.
  living.Eating(10);
  living.Drinking(10);
  living.Healing(10);
  EXPECT_EQ(living.Hungry.Get(), 100) << "95 + 10 of 100 is 100, not 105";
  EXPECT_EQ(living.Water.Get(), 50);
  EXPECT_EQ(body.HP.Get(), 60);
  // 60 + 200 is 260, which no longer fits in eight bits and would wrap to 4; the body has to end
  // at its maximum instead.
  living.Healing(200);
  EXPECT_EQ(body.HP.Get(), body.HPmax);
}

TEST(NeedsRules, ABoughtHealthIsTheStartingHitPoints) {
  CharacterMatch match(false);
  // The value goes into the store before the spawn, because both the maximum and the current hit
  // points are expected to show it as soon as SpawnPlayer returns.
  match.host->rt.store().SetInt("Vida", 160);
  HumanCharacter& body = match.SpawnPlayer(0);
  EXPECT_EQ(body.Vida, &NeedsOf(body));
  EXPECT_EQ(body.HPmax, 160);
  EXPECT_EQ(body.HP.Get(), 160);
}

TEST(NeedsRules, FoodAndWaterFallOnTheirPeriodsAndStopAtZero) {
  CharacterMatch match(false);
  HumanCharacter& body = match.SpawnPlayer(0);
  CharacterLiving& living = NeedsOf(body);
  match.RunFor(1.5f);  // the first run of each, one second after the first frame
  EXPECT_EQ(living.Hungry.Get(), 99);
  EXPECT_EQ(living.Water.Get(), 99);
  // Water falls a second time in this window and food does not, so food has the longer period of
  // the two.
  match.RunFor(28.0f);  // 29.5 s
  EXPECT_EQ(living.Hungry.Get(), 99);
  EXPECT_EQ(living.Water.Get(), 98);
  // Now food has its second fall, somewhere between 29.5 and 41.5 s, while a third fall of water
  // would still be too early.
  match.RunFor(12.0f);  // 41.5 s
  EXPECT_EQ(living.Hungry.Get(), 98);
  EXPECT_EQ(living.Water.Get(), 98);
  EXPECT_EQ(body.HP.Get(), 100) << "no damage while both needs last";

  // The updates are called by hand, without waiting for their periods. Taking one from an
  // eight-bit 0 would wrap to 255, so zero has to be caught before the subtraction.
  living.Hungry = 0;
  living.Water = 0;
  living.hungryUpdate();
  living.thirstilyUpdate();
  EXPECT_EQ(living.Hungry.Get(), 0) << "an empty need stays empty";
  EXPECT_EQ(living.Water.Get(), 0);
}

TEST(NeedsRules, AnEmptyNeedHurtsEverySecond) {
  struct Case {
    uint8_t hungry, water;
    int perSecond;
  };
  // Hunger costs 1 point a second and thirst 2, and they add up to 3 when both needs are empty.
  // The last row shows that a single point left is enough to prevent the damage.
  for (const Case c : {Case{0, 50, 1}, Case{50, 0, 2}, Case{0, 0, 3}, Case{1, 1, 0}}) {
    CharacterMatch match(false);
    HumanCharacter& body = match.SpawnPlayer(0);
    CharacterLiving& living = NeedsOf(body);
    living.Hungry = c.hungry;
    living.Water = c.water;
    // Each call stands for one second, and no frames run, so neither need changes meanwhile. With
    // both at zero, five calls take 15 and leave 85. A new match for each row starts the body at
    // 100 again.
    for (int second = 0; second < 5; ++second) living.stomachUpdate();
    EXPECT_EQ(body.HP.Get(), 100 - 5 * c.perSecond) << "hungry " << int(c.hungry) << " water " << int(c.water);
  }
}

TEST(NeedsRules, ThirstAloneKillsAFullBodyInFiftySecondsAndCreditsNobody) {
  CharacterMatch match(false);
  HumanCharacter& body = match.SpawnPlayer(0);
  CharacterLiving& living = NeedsOf(body);
  living.Water = 0;
  // Thirst takes 2 of 100 points a second, so the fiftieth run kills. It has to fall between 48.5
  // s, when some health is left, and 50.5 s. Food loses only a few points in that time and adds no
  // damage.
  match.RunFor(48.5f);
  EXPECT_TRUE(body.IsAlive);
  EXPECT_GT(body.HP.Get(), 0);
  match.RunFor(2.0f);
  EXPECT_FALSE(body.IsAlive);
  EXPECT_EQ(body.HP.Get(), 0);
  EXPECT_EQ(body.LastHitByID.Get(), body.NetID.Get()) << "the body is its own attacker";
}

TEST(NeedsRules, ADeadBodyTakesNoDamageNorHealingButItsNeedsKeepFallingUntilRespawn) {
  CharacterMatch match(false);
  HumanCharacter& body = match.SpawnPlayer(0);
  CharacterLiving& living = NeedsOf(body);
  // A maximum other than the usual 100 lets the respawn check at the end tell a need's own maximum
  // from a fixed number.
  living.HungryMax = 80;
  living.Hungry = 3;
  living.Water = 0;
  // 255 is more than the body's whole health, so this one hit kills it; the death is checked after
  // two steps.
  body.ApplyDamage(255, {0, 1, 0}, -1, 0);
  match.Step(2);
  ASSERT_FALSE(body.IsAlive);

  // Water is at zero, so on a living body the next stomachUpdate would take health and could name
  // the body as its own attacker. Comparing with the remembered killer shows that it does neither.
  const int32_t killer = body.LastHitByID.Get();
  living.stomachUpdate();
  living.hungryUpdate();
  EXPECT_EQ(body.HP.Get(), 0);
  EXPECT_EQ(body.LastHitByID.Get(), killer) << "no second death from thirst";
  EXPECT_EQ(living.Hungry.Get(), 2) << "death does not stop the needs";

  // Food in the hands of a dead body must not stand it up without a respawn.
  living.Healing(255);
  // The first heal is large enough to fill a whole body, this one is a normal portion. Frames run
  // before the check, so a revival that only shows in a later update would be caught too.
  living.Healing(10);
  match.Step(2);
  EXPECT_EQ(body.HP.Get(), 0);
  EXPECT_FALSE(body.IsAlive);

  // By now food is at 2 and water at 0, so the 80 and 100 below can only come from the respawn.
  body.ReSpawn(0);
  match.Step(2);
  EXPECT_TRUE(body.IsAlive);
  EXPECT_EQ(living.Hungry.Get(), 80) << "respawn fills each need to its own maximum";
  EXPECT_EQ(living.Water.Get(), 100);
}

TEST(NeedsRules, NeedsAboveALoweredMaximumComeDownEachFrame) {
  CharacterMatch match(false);
  HumanCharacter& body = match.SpawnPlayer(0);
  CharacterLiving& living = NeedsOf(body);
  living.HungryMax = 60;
  living.WaterMax = 30;
  // One frame is far too short for the first periodic fall, which comes after a second, so 60 and
  // 30 are the result of the lowered maxima alone.
  match.Step();
  EXPECT_EQ(living.Hungry.Get(), 60);
  EXPECT_EQ(living.Water.Get(), 30);
}

TEST(NeedsRules, AConsumableEffectFeedsTheBodyItSitsUnderAndRemovesItself) {
  struct Case {
    uint8_t food, drink, health;
    uint8_t hungry, water, hp;  // after, from 50 / 95 / 50
  };
  // The first row stops water at 100 although 95 + 10 is 105, the second shows that zero amounts
  // change nothing, and the third fills health completely with 255 while water stays at 95.
  for (const Case c : {Case{10, 10, 10, 60, 100, 60}, Case{0, 0, 0, 50, 95, 50}, Case{30, 0, 255, 80, 95, 100}}) {
    CharacterMatch match(false);
    HumanCharacter& body = match.SpawnPlayer(0);
    CharacterLiving& living = NeedsOf(body);
    living.Hungry = 50;
    living.Water = 95;
    body.HP = 50;

    eng::Runtime::Scope scope(match.host->rt);
    eng::GameObject* effect = match.host->rt.CreateObject("Food effect");
    auto* food = effect->AddComponent<ApplyFood>();
    // Amounts and parent are set before any step, because the effect applies itself and is gone
    // within the two steps below.
    food->FoodPlus = c.food;
    food->DrinkPlus = c.drink;
    food->HealthPlus = c.health;
    eng::Transform* head = body.transform().Find("Head");  // below the root, as a held item's effect is
    ASSERT_NE(head, nullptr);
    effect->transform().SetParent(head);
    // The reference turns false once the object is destroyed, which the raw pointer could not
    // show.
    eng::Ref<eng::GameObject> alive(effect);
    match.Step(2);

    EXPECT_FALSE(alive) << "the effect destroys itself";
    EXPECT_EQ(living.Hungry.Get(), c.hungry);
    EXPECT_EQ(living.Water.Get(), c.water);
    EXPECT_EQ(body.HP.Get(), c.hp);
  }
}

TEST(NeedsRules, AConsumableEffectTemplateCarriesItsAmountsFromSceneData) {
  CharacterMatch match(false);
  HumanCharacter& body = match.SpawnPlayer(0);
  CharacterLiving& living = NeedsOf(body);
  living.Hungry = 50;
  living.Water = 50;
  body.HP = 50;
  eng::Runtime::Scope scope(match.host->rt);
  // Created in the hands as a used consumable does: at the body's position, as its child.
  eng::GameObject* effect = match.host->rt.Instantiate(match.host->rt.templates().Find("characters/TestFoodEffect"),
                                                       body.transform().position(), glm::quat(1, 0, 0, 0), &body.transform());
  ASSERT_NE(effect, nullptr);
  eng::Ref<eng::GameObject> alive(effect);
  match.Step(2);
  EXPECT_FALSE(alive);
  // From 50 each, the results mean that the template holds 20 food, 5 drink and no health.
  EXPECT_EQ(living.Hungry.Get(), 70);
  EXPECT_EQ(living.Water.Get(), 55);
  EXPECT_EQ(body.HP.Get(), 50);
}

TEST(NeedsRules, AConsumableEffectWithNoBodyStillRemovesItself) {
  CharacterMatch match(false);
  eng::Runtime::Scope scope(match.host->rt);
  // Two ways of having no body: a parent that is not a character, and no parent at all.
  eng::GameObject* holder = match.host->rt.CreateObject("Shelf");
  eng::GameObject* effect = match.host->rt.CreateObject("Food effect");
  effect->AddComponent<ApplyFood>();
  effect->transform().SetParent(&holder->transform());
  eng::GameObject* loose = match.host->rt.CreateObject("Loose effect");
  loose->AddComponent<ApplyFood>();
  eng::Ref<eng::GameObject> underShelf(effect), alone(loose);
  match.Step(2);
  EXPECT_FALSE(underShelf);
  EXPECT_FALSE(alone);
  // Only the effect may go; the object it was attached to has to stay.
  EXPECT_TRUE(holder->activeSelf());
}

}  // namespace
}  // namespace game
