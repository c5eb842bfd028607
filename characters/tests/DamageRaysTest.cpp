// The rays of one body on one device: pellet patterns, the shared damage value with its floor, how
// far a pellet goes, what rays pass through, melee cones and the interaction rays.
#include <cmath>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "characters/CharacterSystem.h"
#include "characters/CharacterTypes.h"
#include "characters/FPSRayActive.h"
#include "characters/ShotRandom.h"
#include "characters/tests/RayTargets.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/Runtime.h"

namespace game::testing {
namespace {

eng::RuntimeOptions Quiet() {
  eng::RegisterPhysicsTypes();
  RegisterCharacterTypes();
  eng::RegisterType<HitRecorder>();
  eng::RuntimeOptions o;
  o.echoLevel = eng::LogLevel::Off;
  return o;
}

// A shooter at the origin facing +z, with its own collider, on a device with physics.
class RayWorld : public ::testing::Test {
 protected:
  eng::Runtime rt{Quiet()};
  FPSRayActive* rays = nullptr;
  eng::GameObject* shooter = nullptr;

  void SetUp() override {
    eng::Runtime::Scope scope(rt);
    rt.AddModule<eng::PhysicsWorld>(rt);
    shooter = rt.CreateObject("Shooter");
    shooter->AddComponent<eng::BoxCollider>();
    rays = shooter->AddComponent<FPSRayActive>();
  }
  void Settle() { rt.Step(0.02f); }
  // A row of boxes along +z at z = 2, 4, 6, ...
  std::vector<HitRecorder*> Row(int count) {
    std::vector<HitRecorder*> row;
    for (int i = 0; i < count; ++i) row.push_back(&PlaceTarget(rt, {0, 0, 2.0f * (i + 1)}));
    Settle();
    return row;
  }
  bool Shoot(uint8_t damage, uint8_t hitmax, uint8_t defence, uint8_t num = 1, uint8_t spread = 0, uint8_t seed = 0) {
    eng::Runtime::Scope scope(rt);
    return rays->ShootRay({0, 0, 0}, {0, 0, 1}, num, spread, seed, damage, 50.0f, hitmax, 7, 2, defence);
  }
};

TEST(ShotRandomTest, SameSeedSamePatternAndDrawsStayInRange) {
  for (int seed : {1, 2, 77, 255, 0}) {
    ShotRandom a(seed), b(seed);
    for (int i = 0; i < 200; ++i) {
      const double s = a.Sample();
      EXPECT_EQ(s, b.Sample());
      EXPECT_GE(s, 0.0);
      EXPECT_LT(s, 1.0);
    }
    ShotRandom r(seed);
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) {
      const int v = r.Range(-5, 5);
      ASSERT_GE(v, -5);
      ASSERT_LT(v, 5);
      seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 10u) << "seed " << seed << " never drew some values of [-5, 5)";
  }
  ShotRandom empty(3);
  EXPECT_EQ(empty.Range(0, 0), 0);
  EXPECT_EQ(empty.Range(4, 2), 4);
}

TEST(ShotRandomTest, FollowsTheSubtractiveGeneratorAndSeedsDiffer) {
  // The generator's first draw for seed 1, as published for this algorithm: a changed variant would
  // scatter a host's pellets differently from a peer built from other code.
  ShotRandom one(1);
  EXPECT_NEAR(one.Sample(), 534011718.0 / 2147483647.0, 1e-12);
  ShotRandom a(1), b(2);
  int same = 0;
  for (int i = 0; i < 50; ++i) same += a.Range(0, 1000) == b.Range(0, 1000) ? 1 : 0;
  EXPECT_LT(same, 5);
}

// Every hit of one call shares the damage value: each takes the defence off, never below 10.
TEST_F(RayWorld, DamageFallsByTheDefenceDownToTheFloor) {
  struct Case {
    uint8_t damage, defence;
    std::vector<int> expected;
  };
  const std::vector<Case> cases = {
      {30, 5, {25, 20, 15, 10, 10}},
      {2, 0, {10, 10, 10, 10, 10}},     // a natural blow of 2 still carries 10
      {200, 0, {200, 200, 200, 200, 200}},
      {3, 5, {10, 10, 10, 10, 10}},     // less than the defence: straight to the floor
      {255, 100, {155, 55, 10, 10, 10}},
  };
  std::vector<HitRecorder*> row = Row(5);
  for (const Case& c : cases) {
    for (HitRecorder* t : row) t->Hits.clear();
    EXPECT_TRUE(Shoot(c.damage, 5, c.defence));
    std::vector<int> got;
    for (HitRecorder* t : row) {
      ASSERT_EQ(t->Hits.size(), 1u);
      got.push_back(t->Hits[0].Damage);
    }
    EXPECT_EQ(got, c.expected) << "damage " << int(c.damage) << " defence " << int(c.defence);
  }
  // The value is shared by the pellets of one call too: the second pellet starts where the first ended.
  for (HitRecorder* t : row) t->Hits.clear();
  Shoot(30, 1, 5, 3);
  EXPECT_EQ(Damages(*row[0]), (std::vector<int>{25, 20, 15}));
}

TEST_F(RayWorld, PacketCarriesTheHitAndTheAttacker) {
  HitRecorder& target = *Row(1)[0];
  ASSERT_TRUE(Shoot(40, 1, 0));
  ASSERT_EQ(target.Hits.size(), 1u);
  const DamagePackage& p = target.Hits[0];
  EXPECT_NEAR(p.Position.z, 1.5f, 1e-3f);  // the near face of the box at z = 2
  EXPECT_NEAR(p.Normal.z, -1.0f, 1e-3f);
  EXPECT_EQ(p.Direction, glm::vec3(0, 0, 1));
  EXPECT_EQ(p.ID, 7);
  EXPECT_EQ(p.Team, 2);
  EXPECT_EQ(p.DamageType, 0);
}

// How many colliders one pellet passes through.
TEST_F(RayWorld, PelletStopsAtHitmaxOrAtADestroyer) {
  struct Case {
    uint8_t hitmax;
    int destroyerAt;  // index of the box tagged "scene", -1 for none
    std::vector<size_t> expected;
  };
  const std::vector<Case> cases = {
      {0, -1, {1, 0, 0}}, {1, -1, {1, 0, 0}}, {2, -1, {1, 1, 0}}, {3, -1, {1, 1, 1}}, {3, 1, {1, 1, 0}}, {3, 0, {1, 0, 0}},
  };
  std::vector<HitRecorder*> row = Row(3);
  for (const Case& c : cases) {
    for (size_t i = 0; i < row.size(); ++i) {
      row[i]->Hits.clear();
      row[i]->gameObject().tag = static_cast<int>(i) == c.destroyerAt ? "scene" : "Untagged";
    }
    Shoot(20, c.hitmax, 0);
    std::vector<size_t> got;
    for (HitRecorder* t : row) got.push_back(t->Hits.size());
    EXPECT_EQ(got, c.expected) << "hitmax " << int(c.hitmax) << " destroyer " << c.destroyerAt;
  }
}

TEST_F(RayWorld, RaysPassIgnoredTagsAndTheirOwnBody) {
  HitRecorder& player = PlaceTarget(rt, {0, 0, 2}, "Player");
  HitRecorder& ownHand = PlaceTarget(rt, {0, 0, 4}, "Untagged", &shooter->transform());
  HitRecorder& zone = PlaceTarget(rt, {0, 0, 6});
  Settle();
  EXPECT_TRUE(Shoot(20, 1, 0));
  EXPECT_TRUE(player.Hits.empty());
  EXPECT_TRUE(ownHand.Hits.empty());
  EXPECT_EQ(zone.Hits.size(), 1u);
  EXPECT_FALSE(rays->tagCheck(player.gameObject()));
  EXPECT_TRUE(rays->tagCheck(zone.gameObject()));

  zone.gameObject().tag = "Player";
  EXPECT_FALSE(Shoot(20, 1, 0)) << "nothing left to hit";
}

// Seed 0 fires straight; any other seed scatters, the same way each time it is used.
TEST_F(RayWorld, SeedDecidesThePelletPattern) {
  eng::Runtime::Scope scope(rt);
  eng::GameObject* wall = rt.CreateObject("Wall");
  wall->transform().SetPosition({0, 0, 10});
  wall->AddComponent<eng::BoxCollider>()->Size = glm::vec3(20, 20, 1);
  HitRecorder& target = *wall->AddComponent<HitRecorder>();
  Settle();
  auto pattern = [&](uint8_t seed) {
    target.Hits.clear();
    rays->ShootRay({0, 0, 0}, {0, 0, 1}, 6, 50, seed, 20, 50.0f, 1, -1, 0, 0);
    std::vector<glm::vec3> dirs;
    for (const DamagePackage& p : target.Hits) dirs.push_back(p.Direction);
    return dirs;
  };
  const std::vector<glm::vec3> straight = pattern(0);
  ASSERT_EQ(straight.size(), 6u);
  for (const glm::vec3& d : straight) EXPECT_EQ(d, glm::vec3(0, 0, 1));

  const std::vector<glm::vec3> a = pattern(9), again = pattern(9), other = pattern(10);
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(a, again);
  EXPECT_NE(a, other);
  std::set<std::vector<float>> distinct;
  for (const glm::vec3& d : a) {
    EXPECT_LE(std::abs(d.x), 0.05f + 1e-6f);
    EXPECT_LE(std::abs(d.z - 1.0f), 0.05f + 1e-6f);
    distinct.insert({d.x, d.y, d.z});
  }
  EXPECT_GT(distinct.size(), 1u) << "a scattered shot sent every pellet the same way";
}

TEST_F(RayWorld, BadShotsAreRefusedWithoutHits) {
  HitRecorder& target = *Row(1)[0];
  eng::Runtime::Scope scope(rt);
  const float nan = std::nanf("");
  rt.log().Clear();
  EXPECT_FALSE(rays->ShootRay({nan, 0, 0}, {0, 0, 1}, 1, 0, 0, 20, 50.0f, 1, -1, 0, 0));
  EXPECT_FALSE(rays->ShootRay({0, 0, 0}, {0, 0, 1}, 1, 0, 0, 20, -1.0f, 1, -1, 0, 0));
  EXPECT_FALSE(rays->ShootRay({0, 0, 0}, {0, 0, 0}, 1, 0, 0, 20, 50.0f, 1, -1, 0, 0));
  EXPECT_FALSE(rays->Overlap({0, 0, 0}, {0, 0, 1}, 20, nan, 0.0f, -1, 0));
  EXPECT_EQ(rt.log().Count("ShootRay on \"Shooter\""), 2);  // a pellet with no direction just misses
  EXPECT_TRUE(rt.log().Contains("Overlap on \"Shooter\"", eng::LogLevel::Warning));
  EXPECT_TRUE(target.Hits.empty());
  EXPECT_FALSE(rays->ShootRay({0, 0, 0}, {0, 0, 1}, 0, 0, 0, 20, 50.0f, 1, -1, 0, 0)) << "no pellets, no hits";
}

// A blow hits everything in reach within its cone, with its own damage: no floor, no tags.
TEST_F(RayWorld, OverlapHitsTheConeInReachWithRawDamage) {
  HitRecorder& front = PlaceTarget(rt, {0, 0, 1.5f}, "Player");
  HitRecorder& side = PlaceTarget(rt, {1.5f, 0, 0});
  HitRecorder& behind = PlaceTarget(rt, {0, 0, -1.5f});
  HitRecorder& far = PlaceTarget(rt, {0, 0, 8});
  Settle();
  eng::Runtime::Scope scope(rt);
  struct Case {
    float dot;
    bool front, side, behind;
  };
  for (const Case& c : std::vector<Case>{{0.5f, true, false, false}, {-0.1f, true, true, false}, {-1.0f, true, true, true}}) {
    for (HitRecorder* t : {&front, &side, &behind, &far}) t->Hits.clear();
    EXPECT_TRUE(rays->OverlapTest({0, 0, 0}, {0, 0, 1}, 2, 2.5f, c.dot, 4, 1));
    EXPECT_TRUE(front.Hits.empty()) << "the test form sends nothing";
    EXPECT_TRUE(rays->Overlap({0, 0, 0}, {0, 0, 1}, 2, 2.5f, c.dot, 4, 1));
    EXPECT_EQ(front.Hits.size(), c.front ? 1u : 0u) << "dot " << c.dot;
    EXPECT_EQ(side.Hits.size(), c.side ? 1u : 0u) << "dot " << c.dot;
    EXPECT_EQ(behind.Hits.size(), c.behind ? 1u : 0u) << "dot " << c.dot;
    EXPECT_TRUE(far.Hits.empty());
  }
  const DamagePackage& p = front.Hits.at(0);
  EXPECT_EQ(p.Damage, 2);
  EXPECT_EQ(p.ID, 4);
  EXPECT_EQ(p.Team, 1);
  EXPECT_NEAR(p.Normal.z, 1.0f, 1e-5f);
  EXPECT_EQ(p.Position, glm::vec3(0, 0, 1.5f));
  EXPECT_FALSE(rays->OverlapTest({0, 0, 20}, {0, 0, 1}, 2, 1.0f, 0.0f, 4, 1)) << "nothing there; its own box is far";
}

TEST_F(RayWorld, InteractionRaysMessageWhatLiesInReach) {
  eng::Runtime::Scope scope(rt);
  auto* body = shooter->AddComponent<CharacterSystem>();
  HitRecorder& near = PlaceTarget(rt, {0, 0, 2});
  HitRecorder& mid = PlaceTarget(rt, {0, 0, 3.8f});
  HitRecorder& far = PlaceTarget(rt, {0, 0, 6});
  Settle();
  rays->CheckingRay({0, 0, 0}, {0, 0, 1});
  rays->ActiveRay({0, 0, 0}, {0, 0, 1}, CharacterSystem::kInteractReach);
  rays->ActiveLocalRay({0, 0, 0}, {0, 0, 1}, CharacterSystem::kInteractReach);
  rays->ActiveNPCLocal({0, 0, 0}, {0, 0, 1}, CharacterSystem::kDialogReach);
  EXPECT_EQ(near.Heard, (std::vector<std::string>{"GetInfo", "Pickup", "PickupLocal", "Dialog"}));
  EXPECT_EQ(mid.Heard, (std::vector<std::string>{"Dialog"})) << "only the dialog ray reaches 4";
  EXPECT_TRUE(far.Heard.empty());
  for (eng::GameObject* who : near.From) EXPECT_EQ(who, &body->gameObject());
  // Nowhere to point: nothing happens.
  rays->ActiveRay({0, 0, 0}, {0, 0, 0}, 3.0f);
  EXPECT_EQ(near.Heard.size(), 4u);
}

}  // namespace
}  // namespace game::testing
