// The host's rules for hits: who may hurt whom, when a hit kills, who is credited, and the hit points'
// ceiling. One host, no client.
#include <gtest/gtest.h>

#include "characters/DamageSeams.h"
#include "characters/tests/DamageMatch.h"

namespace game {
namespace {

using namespace game::testing;

// Each row sets HP and team directly, sends one hit from attacker 7 and checks the result. HP only
// changes when the teams differ or both are 0: 30 HP in team 2 hit for 10 by team 3 leaves 20,
// while a hit for 30 from team 2 leaves 30.
TEST(DamageRules, HitsAgainstHitPointsAndTeams) {
  struct Case {
    const char* name;
    uint8_t hp, objectTeam;
    uint8_t damage, attackerTeam;
    uint8_t hpAfter;
    bool dies;
  };
  const Case cases[] = {
      {"a hit of exactly the remaining HP kills", 30, 0, 30, 0, 0, true},
      {"a bigger hit kills", 30, 0, 200, 0, 0, true},
      {"one point short leaves 1", 30, 0, 29, 0, 1, false},
      {"a zero hit changes nothing", 30, 0, 0, 0, 30, false},
      {"same non-zero team: no friendly fire", 30, 2, 30, 2, 30, false},
      {"another team hurts", 30, 2, 10, 3, 20, false},
      {"team 0 hurts a team", 30, 2, 10, 0, 20, false},
      {"a team hurts team 0", 30, 0, 10, 2, 20, false},
      {"team 0 hurts team 0", 30, 0, 10, 0, 20, false},
      {"an already dead object takes nothing", 0, 0, 50, 0, 0, false},
  };
  DamageMatch match(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh crate for each row keeps the kill counters and the last attacker of one row out of
    // the next.
    DamageProbe& crate = match.SpawnCrate();
    // An ID different from the attacker's 7, so that a mix-up of victim and killer in the death
    // report shows.
    crate.NetID = 40;
    crate.Team = c.objectTeam;
    crate.HP = c.hp;
    crate.ApplyDamage(c.damage, {1, 0, 0}, 7, c.attackerTeam);
    match.Step();
    EXPECT_EQ(crate.HP.Get(), c.hpAfter);
    EXPECT_EQ(crate.Killed, c.dies ? 1 : 0);
    EXPECT_EQ(crate.ThingDead, c.dies ? 1 : 0);
    // The attacker is stored by the lethal hit alone; a crate that was merely hurt, or was at 0 HP
    // beforehand, keeps -1.
    EXPECT_EQ(crate.LastHitByID.Get(), c.dies ? 7 : -1);
    if (c.dies) {
      EXPECT_EQ(crate.LastKiller, 7) << "the attacker of the lethal hit is reported";
      EXPECT_EQ(crate.LastMe, 40);
      EXPECT_EQ(crate.LastKillType, "Kill");
    }
    // This follows HP and not the dies column: the last row counts no kill, yet its crate is not
    // alive.
    EXPECT_EQ(crate.IsAlive, c.hpAfter != 0);
  }
}

TEST(DamageRules, SecondLethalHitIsIgnoredAndFirstKillerKeepsTheCredit) {
  DamageMatch match(false);
  DamageProbe& crate = match.SpawnCrate();
  // The crate starts with 100 HP, so this leaves 40 and attacker 3 must get no credit. All three
  // hits land without a step between them, so the death has to be registered inside the lethal
  // call, not on the next frame.
  crate.ApplyDamage(60, {0, 0, 1}, 3, 0);
  crate.ApplyDamage(100, {0, 0, 1}, 4, 0);  // lethal: attacker 4
  crate.ApplyDamage(100, {0, 0, 1}, 5, 0);  // on a dead crate
  match.Step();
  EXPECT_EQ(crate.HP.Get(), 0);
  EXPECT_EQ(crate.Killed, 1);
  EXPECT_EQ(crate.LastHitByID.Get(), 4);
  EXPECT_EQ(crate.LastKiller, 4);
  EXPECT_EQ(match.host->CountObjects("TestCrateDebris"), 1) << "one dead body per life";
}

TEST(DamageRules, HitPointsAboveTheMaximumAreUndoneNextFrame) {
  DamageMatch match(false);
  DamageProbe& crate = match.SpawnCrate();
  crate.HPmax = 120;
  crate.HP = 200;
  // The assignment itself does not clamp: 200 stays readable until the step brings it down to
  // HPmax.
  EXPECT_EQ(crate.HP.Get(), 200);
  match.Step();
  EXPECT_EQ(crate.HP.Get(), 120);
  crate.HPmax = 255;
  crate.HP = 255;  // the byte's ceiling is never above a maximum of 255
  match.Step();
  EXPECT_EQ(crate.HP.Get(), 255);
}

TEST(DamageRules, DeathHidesSpawnsThePosedBodyAndDestroysLater) {
  DamageMatch match(false);
  DamageProbe& crate = match.SpawnCrate({4, 0, 2});
  // The crate template has this off, so without the line the crate would outlast the 5 s checked
  // at the end.
  crate.DestroyOnDead = true;
  crate.ApplyDamage(255, {0, 0, 2}, 9, 0);
  // No step has run since the hit, so the hiding and the spawned body checked below are the work
  // of the ApplyDamage call itself.
  EXPECT_FALSE(crate.IsAlive);
  EXPECT_FALSE(crate.transform().GetChild(0)->gameObject().activeSelf()) << "children are deactivated";
  for (auto* c : crate.gameObject().GetComponentsInChildren<eng::Collider>(true)) EXPECT_FALSE(c->enabled());
  for (auto* r : crate.gameObject().GetComponentsInChildren<eng::Renderer>(true)) EXPECT_FALSE(r->enabled());

  eng::GameObject* body = match.host->rt.Find("TestCrateDebris(Clone)");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->transform().position(), glm::vec3(4, 0, 2));
  EXPECT_EQ(body->transform().Find("Body")->position(), glm::vec3(4, 0.5f, 2)) << "children take the pose by name";
  auto* rb = body->GetComponent<eng::Rigidbody>();
  ASSERT_NE(rb, nullptr);
  // The hit's direction has length 2, which gives 2 * 5 = 10 along z.
  EXPECT_NEAR(rb->velocity().z, 10.0f, 1e-3f) << "the body flies along the hit at five times its length";

  // The plain reference to the crate dangles once the object is destroyed; the Ref turns false
  // instead and can still be tested.
  eng::Ref<eng::GameObject> crateObject(&crate.gameObject());
  match.RunFor(4.9f);
  EXPECT_TRUE(crateObject);
  match.RunFor(0.2f);
  EXPECT_FALSE(crateObject) << "destroyed 5 s after death";
}

TEST(DamageRules, DeadBodyLifetime) {
  struct Case {
    bool dieByLifeTime;
    float lifeTime;
    float gone;  // seconds after death the body is gone
  };
  // With dieByLifeTime the configured 60 s is replaced by 3 s; without it the configured 1 s
  // holds.
  for (const Case& c : {Case{true, 60.0f, 3.0f}, Case{false, 1.0f, 1.0f}}) {
    SCOPED_TRACE(c.dieByLifeTime ? "dieByLifeTime" : "DeadReplaceLifeTime");
    DamageMatch match(false);
    DamageProbe& crate = match.SpawnCrate();
    crate.dieByLifeTime = c.dieByLifeTime;
    crate.DeadReplaceLifeTime = c.lifeTime;
    crate.ApplyDamage(255, {}, 1, 0);
    ASSERT_EQ(match.host->CountObjects("TestCrateDebris"), 1);
    // The two runs bracket the expected moment: for 3 s the body is still there at 2.9 s and gone
    // at 3.1 s.
    match.RunFor(c.gone - 0.1f);
    EXPECT_EQ(match.host->CountObjects("TestCrateDebris"), 1);
    match.RunFor(0.2f);
    EXPECT_EQ(match.host->CountObjects("TestCrateDebris"), 0);
    // The override is written into the crate's own field. The crate can still be read here because
    // its template leaves DestroyOnDead off.
    EXPECT_EQ(crate.DeadReplaceLifeTime, c.dieByLifeTime ? 3.0f : c.lifeTime);
  }
}

TEST(DamageRules, PainSoundOnEveryHitEvenWithoutDamage) {
  DamageMatch match(false);
  DamageProbe& crate = match.SpawnCrate();
  crate.Team = 1;
  crate.ApplyDamage(5, {}, 1, 0);
  crate.ApplyDamage(5, {}, 1, 1);  // a teammate: no damage, still a sound
  EXPECT_EQ(crate.HP.Get(), 95);
  // The two plays are summed over both tones, so the test does not depend on which of the pain
  // sounds each hit picks.
  const int plays = match.host->audio->CountPlays("tone:300:0.1") + match.host->audio->CountPlays("tone:320:0.1");
  EXPECT_EQ(plays, 2);

  crate.SoundPain.clear();
  crate.ApplyDamage(5, {}, 1, 0);
  EXPECT_EQ(crate.HP.Get(), 90) << "no sounds: the hit still counts";
}

}  // namespace
}  // namespace game

namespace game {
namespace {

using namespace game::testing;

TEST(DamageSceneData, CrateTemplateLoadsEveryField) {
  DamageMatch match(false);
  eng::GameObject* root = match.host->rt.templates().Get("characters/TestCrate");
  ASSERT_NE(root, nullptr) << match.host->rt.templates().LastError();
  auto* manager = root->GetComponent<DamageManager>();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->HP.Get(), 100);
  EXPECT_EQ(manager->HPmax, 250);
  EXPECT_FALSE(manager->DestroyOnDead);
  EXPECT_EQ(manager->SoundPain.size(), 2u);
  // Compares addresses: the reference in the scene data must resolve to the same template object
  // that a lookup by name returns.
  EXPECT_EQ(manager->DeadReplacement.Get(), match.host->rt.templates().Get(kDebris));
  auto* lid = root->transform().Find("Lid")->gameObject().GetComponent<HitMark>();
  EXPECT_TRUE(lid->Head);
  EXPECT_FLOAT_EQ(lid->DamageMult, 2.0f);
}

TEST(DamagePackageWire, RoundTripsAndRefusesNonFiniteVectors) {
  DamagePackage sent;
  sent.Position = {1, 2, 3};
  // Not of unit length, so a packet that normalised its direction on the way would fail the
  // comparison.
  sent.Direction = {0, 0, -4};
  sent.Normal = {0, 1, 0};
  // Above 127, so a signed byte would show; the ID of -1 does the same for a lost sign.
  sent.Damage = 250;
  sent.ID = -1;
  sent.Team = 7;
  sent.DamageType = 2;
  eng::net::Writer w;
  sent.Write(w);
  eng::net::Reader r(w.Bytes());
  DamagePackage got;
  got.Read(r);
  ASSERT_TRUE(r.Finish());
  EXPECT_EQ(got.Position, sent.Position);
  EXPECT_EQ(got.Direction, sent.Direction);
  EXPECT_EQ(got.Normal, sent.Normal);
  EXPECT_EQ(got.Damage, 250);
  EXPECT_EQ(got.ID, -1);
  EXPECT_EQ(got.Team, 7);
  EXPECT_EQ(got.DamageType, 2);

  // A hand-made message with a NaN direction, as a bad peer would send it.
  eng::net::Writer bad;
  // The fields must follow the packet's wire order, with valid values everywhere else, so that the
  // NaN is the only ground for refusal.
  bad.WriteVec3(glm::vec3(1, 2, 3));
  bad.WriteU32(0x7fc00000u);  // NaN
  bad.WriteFloat(0);
  bad.WriteFloat(0);
  bad.WriteVec3(glm::vec3(0, 1, 0));
  bad.WriteU8(10);
  bad.WriteI32(1);
  bad.WriteU8(0);
  bad.WriteU8(0);
  eng::net::Reader br(bad.Bytes());
  got.Read(br);
  // Read reports nothing itself; the refusal shows in the reader's final state, so a receiver has
  // to check Finish before using the packet.
  EXPECT_FALSE(br.Finish());
}

}  // namespace
}  // namespace game

namespace game {
namespace {

using namespace game::testing;

// Remembers the last object it was told to look at, standing in for a spectator camera.
class SpectatorProbe : public eng::Behaviour, public SpectatorTarget {
 public:
  VK_COMPONENT(SpectatorProbe)
  eng::Ref<eng::GameObject> Following;
  void LookingAtObject(eng::GameObject& target) override { Following = &target; }
};

class LootProbe : public eng::Behaviour, public DeathLoot {
 public:
  VK_COMPONENT(LootProbe)
  int Drops = 0;
  void DropLoot() override { ++Drops; }
};

TEST(DamageSeams, SpectatorFollowsTheBodyAndFurnitureDropsItsLoot) {
  eng::RegisterType<SpectatorProbe>();
  eng::RegisterType<LootProbe>();
  DamageMatch match(false);
  // The test hands the camera to nobody: the dying crate has to find it in the host's world.
  auto* camera = match.host->rt.CreateObject("Spectator")->AddComponent<SpectatorProbe>();
  struct Case {
    bool spectreThis, furniture;
  };
  for (const Case& c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.spectreThis ? "followed furniture" : "plain crate");
    // The camera outlives the rows, unlike the crate and its loot counter, so its target is
    // cleared by hand.
    camera->Following = nullptr;
    DamageProbe& crate = match.SpawnCrate();
    auto* loot = crate.gameObject().AddComponent<LootProbe>();
    crate.spectreThis = c.spectreThis;
    crate.Furniture = c.furniture;
    crate.ApplyDamage(255, {}, 1, 0);
    EXPECT_EQ(loot->Drops, c.furniture ? 1 : 0);
    if (c.spectreThis) {
      ASSERT_TRUE(camera->Following);
      EXPECT_EQ(camera->Following->name, "TestCrateDebris(Clone)");
    } else {
      EXPECT_FALSE(camera->Following);
    }
  }
}

}  // namespace
}  // namespace game
