// Hit zones: damage scaled by multiplier and armour, the hit marker of the local player's own hits,
// and the effects that show with or without a damage manager behind the zone.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "characters/DamageSeams.h"
#include "characters/FPSItemEquipment.h"
#include "characters/tests/DamageMatch.h"
#include "core/GameManager.h"
#include "core/Quarnel.h"
#include "items/CharacterInventory.h"
#include "items/DetectarObjetos_Tesk.h"
#include "items/ItemData.h"
#include "items/ItemEquipment.h"
#include "items/ItemSticker.h"

namespace game {
namespace {

using namespace game::testing;

TEST(HitMarkDamage, ScaledTruncatedAndHeldToAByte) {
  struct Case {
    float armour, mult;
    uint8_t damage, expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {1.0f, 1.0f, 50, 50},
      {0.0f, 1.0f, 100, 0},    // armour 1.0
      {1.0f, 0.5f, 1, 0},      // 0.5 truncates to nothing
      {1.0f, 1.5f, 3, 4},      // 4.5 truncates down
      {0.75f, 2.0f, 10, 15},
      {1.0f, 2.0f, 200, 255},  // 400 is held at the byte's top, not wrapped to 144
      {-0.5f, 1.0f, 100, 0},   // armour above 1.0 heals no one and wraps to no big hit
      {1.0f, nan, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.armour) + " x " + ::testing::PrintToString(c.mult) + " x " +
                 std::to_string(c.damage));
    EXPECT_EQ(ScaledHitDamage(c.armour, c.mult, c.damage), c.expected);
  }
}

// The crosshair of the local player's first-person view.
class CrosshairProbe : public eng::Behaviour, public HitMarkerDisplay {
 public:
  VK_COMPONENT(CrosshairProbe)
  int Hits = 0;
  void Hit() override { ++Hits; }
};

DamagePackage Pack(uint8_t damage, int attacker) {
  DamagePackage p;
  p.Position = {0, 0.5f, 0};
  p.Direction = {1, 0, 0};
  p.Normal = {-1, 0, 0};
  p.Damage = damage;
  p.ID = attacker;
  return p;
}

class HitMarkOnHost : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::RegisterType<CrosshairProbe>();
    eng::Runtime& rt = match.host->rt;
    eng::Runtime::Scope scope(rt);
    crate = &match.SpawnCrate();
    zone = crate->transform().Find("Body")->gameObject().GetComponent<HitMark>();

    // An equipment slot on the crate wearing armour.
    eng::GameObject* slot = rt.CreateObject("Head", &crate->transform());
    sticker = slot->AddComponent<ItemSticker>();
    armour = rt.CreateObject("Helmet", &slot->transform())->AddComponent<ItemEquipment>();

    // The local player: a networked inventory owned by the host's own client, holding a view with a crosshair.
    eng::GameObject* viewer = rt.CreateObject("Viewer");
    viewer->AddComponent<eng::net::NetworkIdentity>();
    auto* inventory = viewer->AddComponent<CharacterInventory>();
    rt.templates().Add("test/Viewer", *viewer);
    rt.DestroyImmediate(viewer);
    match.host->net->RegisterSpawnable(rt.templates().Find("test/Viewer"));
    eng::GameObject* player = rt.Instantiate(rt.templates().Find("test/Viewer"), {}, glm::quat(1, 0, 0, 0));
    ASSERT_TRUE(match.host->net->AddPlayerForConnection(0, *player));
    inventory = player->GetComponent<CharacterInventory>();
    eng::GameObject* view = rt.CreateObject("RifleView");
    inventory->FPSEquipment = view->AddComponent<FPSItemEquipment>();
    crosshair = view->AddComponent<CrosshairProbe>();

    manager = rt.CreateObject("Game")->AddComponent<GameManager>();
    manager->PlayerNetID = 3;
    Quarnel(rt).gameManager = manager;
    match.Step();
    ASSERT_TRUE(inventory->isLocalPlayer());
  }

  DamageMatch match{false};
  DamageProbe* crate = nullptr;
  HitMark* zone = nullptr;
  ItemSticker* sticker = nullptr;
  ItemEquipment* armour = nullptr;
  CrosshairProbe* crosshair = nullptr;
  GameManager* manager = nullptr;
};

TEST_F(HitMarkOnHost, ZoneIsOnItsLayerAndFeedsTheRootsManager) {
  EXPECT_EQ(zone->gameObject().layer, 8);
  EXPECT_EQ(zone->DamageManage.Get(), crate);
  crate->gameObject().SendMessage("OnHit", Pack(30, 3));  // the root has no hit zone: nothing
  EXPECT_EQ(crate->HP.Get(), 100);
  zone->gameObject().SendMessage("OnHit", Pack(30, 3));
  EXPECT_EQ(crate->HP.Get(), 70);
}

TEST_F(HitMarkOnHost, ArmourOnTheSlotReducesTheDamage) {
  struct Case {
    bool wearing;
    float armourValue, mult;
    uint8_t damage, hpAfter;
  };
  const Case cases[] = {
      {false, 0.0f, 1.0f, 40, 60},  // no slot set: full damage
      {true, 0.5f, 1.0f, 40, 80},
      {true, 1.0f, 3.0f, 40, 100},  // armour 1.0: nothing gets through
      {true, 0.0f, 0.5f, 1, 100},   // 0.5 truncates to 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.armourValue) + " x " + ::testing::PrintToString(c.mult));
    crate->HP = 100;
    zone->Armor = c.wearing ? sticker : nullptr;
    armour->Armor = c.armourValue;
    zone->DamageMult = c.mult;
    match.host->audio->ClearPlays();
    zone->OnHit(Pack(c.damage, 9));
    EXPECT_EQ(crate->HP.Get(), c.hpAfter);
    EXPECT_EQ(match.host->audio->Plays().size(), 1u) << "the pain sound plays even for no damage";
  }
}

TEST_F(HitMarkOnHost, HitMarkerOnlyForTheLocalPlayersOwnHits) {
  zone->OnHit(Pack(1, 3));
  EXPECT_EQ(crosshair->Hits, 1);
  zone->OnHit(Pack(1, 4));  // someone else's hit
  EXPECT_EQ(crosshair->Hits, 1);
  zone->OnHitTest(Pack(50, 3));
  EXPECT_EQ(crosshair->Hits, 2) << "a test ray shows the marker";
  EXPECT_EQ(crate->HP.Get(), 98) << "a test ray does no damage";
  Quarnel(match.host->rt).gameManager = nullptr;
  zone->OnHit(Pack(1, 3));
  EXPECT_EQ(crosshair->Hits, 2) << "no game manager: no marker";
}

TEST_F(HitMarkOnHost, EffectsShowWithOrWithoutAManager) {
  eng::Runtime& rt = match.host->rt;
  zone->HitFX = rt.templates().Find(kDebris);
  zone->Head = true;
  zone->HeadShot = rt.templates().Find(kDebris);
  zone->OnHit(Pack(1, 3));
  EXPECT_EQ(match.host->CountObjects("TestCrateDebris"), 2) << "the head shot and the hit effect";

  // A loose hit zone: no manager behind it, so no damage and no marker, only the effect.
  eng::GameObject* loose = rt.CreateObject("Post");
  auto* post = loose->AddComponent<HitMark>();
  post->HitFX = rt.templates().Find(kDebris);
  match.Step();
  EXPECT_EQ(post->DamageManage.Get(), nullptr);
  post->OnHit(Pack(50, 3));
  post->OnHitTest(Pack(50, 3));
  EXPECT_EQ(crosshair->Hits, 1);
  EXPECT_EQ(match.host->CountObjects("TestCrateDebris"), 4);
  match.RunFor(3.1f);
  EXPECT_EQ(match.host->CountObjects("TestCrateDebris"), 1) << "hit effects go after 3 s; the head shot stays";
}

}  // namespace
}  // namespace game
