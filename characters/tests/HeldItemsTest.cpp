// The first-person body of the game's world between a host and a client: what it wears and holds,
// how its guns fire, count and reload, how items are used and thrown through the host, and the
// controls that drive it, all through scripted input where a player would press keys.
#include <functional>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "characters/ApplyFood.h"
#include "characters/CharacterLiving.h"
#include "characters/CharacterMotor.h"
#include "characters/Crosshair.h"
#include "characters/Explosion.h"
#include "characters/FPSCamera.h"
#include "characters/FPSController.h"
#include "characters/FPSInputController.h"
#include "characters/FPSItemUsing.h"
#include "characters/FPSWeaponEquipment.h"
#include "characters/HitMark.h"
#include "characters/HeldItemHelpers.h"
#include "characters/Ladder.h"
#include "characters/MobileController.h"
#include "characters/MouseLock.h"
#include "characters/MouseLooking.h"
#include "characters/PlayerView.h"
#include "characters/Projectile.h"
#include "characters/tests/CharacterMatch.h"
#include "characters/tests/RayTargets.h"
#include "engine/anim/AnimatorController.h"
#include "engine/input/Input.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/render/MeshRenderer.h"
#include "items/CharacterInventory.h"
#include "items/ItemEquipment.h"
#include "items/WorldSpawn.h"
#include "items/ItemSticker.h"
#include "network/GameNetwork.h"

namespace game::testing {
namespace {

// Catalogue positions of the gear test world (data/scenes/gear_test.json).
enum Gear { kRifle = 0, kPistol, kShotgun, kAxe, kAmmo, kShells, kFood, kWater, kMedkit, kGrenade, kHelmet, kArmour };

class HeldItems : public ::testing::Test {
 protected:
  CharacterMatch match{true, "gear_test"};
  HumanCharacter* hostCopy = nullptr;  // the client's body as the host holds it
  HumanCharacter* mine = nullptr;      // the client's body on the client
  eng::Input* input = nullptr;         // the client's devices

  void SetUp() override {
    for (CharacterDevice* d : {match.host.get(), match.client.get()}) {
      d->rt.AddModule<eng::Input>(d->rt);
      d->net->RegisterSpawnable(d->rt.templates().Find("gear/GrenadeThrown"));
    }
    input = match.client->rt.GetModule<eng::Input>();
    hostCopy = &match.SpawnPlayer(match.ClientConnection(), {0, 0, 0}, kFPSPlayerTemplate);
    ASSERT_TRUE(match.StepUntil([&] { return (mine = match.OnClient(*hostCopy)) != nullptr; }));
    match.Step(3);
    ASSERT_TRUE(mine->IsMine);
    // The owner publishes what its body wears once its record is applied, as the save store does.
    eng::Runtime::Scope scope(match.client->rt);
    mine->inventory->UpdateInventoryToAll();
  }
  // A held item is ready to use FireRate after it comes into the hands; a second and a half covers every item.
  void Ready() { match.RunFor(1.5f); }

  CharacterInventory& Inventory() { return *mine->inventory; }
  ItemData* Item(int position) { return match.client->Catalogue()->GetItem(position); }
  // Into the client's inventory, as a pick-up does (auto-equip included).
  Slot Give(int position, int num = 1) {
    eng::Runtime::Scope scope(match.client->rt);
    return Inventory().AddItemByItemData(Item(position), num, -1, -1);
  }
  template <class T>
  T* Held() {
    FPSItemEquipment* view = Inventory().FPSEquipment.Get();
    return view ? view->gameObject().GetComponent<T>() : nullptr;
  }
  ItemSticker* Point(const std::string& name) {
    eng::GameObject* obj = nullptr;
    for (eng::Transform* t : mine->gameObject().GetComponentsInChildren<eng::Transform>(true)) {
      if (t->gameObject().name == name) obj = &t->gameObject();
    }
    return obj ? obj->GetComponent<ItemSticker>() : nullptr;
  }
  void Play(eng::ScriptedInput script) { input->Play(std::move(script)); }
  // Frames until the client's script has run out, and a few more for the host to hear of it.
  void RunScript(int extra = 5) {
    match.StepUntil([&] { return !input->ScriptRunning(); }, 2000);
    match.Step(extra);
  }
};

// ---- equipment ------------------------------------------------------------------------------------

TEST_F(HeldItems, EquippingAGunPutsItOnTheBodyAndInTheHandsAndReequippingLeavesNoOrphan) {
  Slot rifle = Give(kRifle);
  match.Step(2);
  ItemSticker* back = Point("Back");
  ItemSticker* second = Point("Back2");
  ASSERT_NE(back, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(back->ItemIndex, kRifle);
  EXPECT_TRUE(rifle->InUse);
  ASSERT_NE(Held<FPSWeaponEquipment>(), nullptr);
  EXPECT_EQ(Held<FPSWeaponEquipment>()->ItemIndex, kRifle);
  EXPECT_EQ(Point("Hand")->ItemIndex, kRifle);
  EXPECT_FALSE(back->IsVisible) << "the copy on the back hides while the gun is in the hands";

  eng::Runtime::Scope scope(match.client->rt);
  // Equipped again, the slot stays on its own point instead of taking the second empty one.
  Inventory().EquipItemByCollector(rifle);
  match.Step(1);
  EXPECT_EQ(rifle->EquipIndex, back->Index);
  EXPECT_TRUE(second->IsEmpty());
  // Moved by tag, then by point: each time the point it left is empty.
  EXPECT_TRUE(Inventory().EquipItemToStickerByCollector(rifle, std::string("second")));
  match.Step(1);
  EXPECT_TRUE(back->IsEmpty());
  EXPECT_EQ(back->ItemIndex, -1);
  EXPECT_EQ(second->ItemIndex, kRifle);
  EXPECT_TRUE(Inventory().EquipItemToStickerByCollector(rifle, back));
  match.Step(1);
  EXPECT_TRUE(second->IsEmpty());
  EXPECT_EQ(rifle->EquipIndex, back->Index);
  // A tag or point of another kind takes nothing.
  EXPECT_FALSE(Inventory().EquipItemToStickerByCollector(rifle, Point("Hip")));
  EXPECT_FALSE(Inventory().EquipItemToStickerByCollector(rifle, std::string("no such tag")));
  EXPECT_EQ(rifle->EquipIndex, back->Index);
}

TEST_F(HeldItems, HandsSwapsAndTheHeldIndexFollowTheSlots) {
  Slot ammo = Give(kAmmo, 10);
  Slot rifle = Give(kRifle);
  Slot shotgun = Give(kShotgun);
  match.Step(2);
  eng::Runtime::Scope scope(match.client->rt);
  ItemSticker* back = Point("Back");
  ItemSticker* second = Point("Back2");
  EXPECT_EQ(back->ItemIndex, kRifle);
  EXPECT_EQ(second->ItemIndex, kShotgun);
  EXPECT_TRUE(shotgun->InUse) << "the last gun picked up is in the hands";
  EXPECT_FALSE(rifle->InUse);
  EXPECT_TRUE(back->IsVisible) << "the rifle, no longer held, shows on the back again";
  EXPECT_EQ(Inventory().GetCollectorFPSindex(), 2);

  Inventory().SwapEquppedSticker(back, second);
  match.Step(1);
  EXPECT_EQ(back->ItemIndex, kShotgun);
  EXPECT_EQ(second->ItemIndex, kRifle);
  EXPECT_EQ(shotgun->EquipIndex, back->Index);
  EXPECT_EQ(rifle->EquipIndex, second->Index);
  ASSERT_NE(Held<FPSWeaponEquipment>(), nullptr) << "the hands are rebuilt after a swap";
  EXPECT_EQ(Held<FPSWeaponEquipment>()->ItemIndex, kShotgun);

  Inventory().EquipPreviousPrimary();
  match.Step(1);
  EXPECT_EQ(Held<FPSWeaponEquipment>()->ItemIndex, kShotgun) << "the last gun put in the hands";
  Inventory().ToggleUseEquipped(rifle);
  match.Step(1);
  EXPECT_EQ(Held<FPSWeaponEquipment>()->ItemIndex, kRifle);
  EXPECT_EQ(Inventory().GetCollectorFPSindex(), 1);

  // Both gun points taken: a third gun replaces the one on the last of them, whose slot loses it.
  Slot another = Give(kRifle);
  match.Step(1);
  EXPECT_EQ(another->EquipIndex, second->Index);
  EXPECT_EQ(rifle->EquipIndex, -1);
  EXPECT_EQ(shotgun->EquipIndex, back->Index);
  EXPECT_EQ(second->transform().childCount(), 1u) << "no second copy left on the point";

  // The held slot emptied: its copy leaves the hands and the default hand comes after the frame.
  Inventory().ToggleUseEquipped(rifle);
  rifle->Num = 0;
  Inventory().IsPrimaryCollectorStillExist();
  EXPECT_TRUE(Inventory().IsFreeHanded());
  match.Step(1);
  ASSERT_NE(Inventory().FPSEquipment.Get(), nullptr);
  EXPECT_EQ(Inventory().FPSEquipment->gameObject().name, "Hands(Clone)");
  (void)ammo;
}

TEST_F(HeldItems, TakenOffGearGoesBackOnByItsItemOrItsCataloguePosition) {
  Slot helmet = Give(kHelmet);
  match.Step(1);
  ItemSticker* head = Point("Head");
  eng::Runtime::Scope scope(match.client->rt);
  struct Case {
    const char* how;
    std::function<void()> equip;
  };
  const Case cases[] = {
      {"auto-equip of the item", [&] { Inventory().AutoEquiping(Item(kHelmet)); }},
      {"catalogue position", [&] { Inventory().EquipItemByItemIndex(kHelmet); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Inventory().UnEquipItem(helmet);
    EXPECT_TRUE(head->IsEmpty());
    EXPECT_EQ(helmet->EquipIndex, -1);
    c.equip();
    EXPECT_EQ(head->ItemIndex, kHelmet);
    EXPECT_EQ(helmet->EquipIndex, head->Index);
  }
  // Neither puts something that is not in the inventory on the body.
  Inventory().EquipItemByItemIndex(kArmour);
  Inventory().AutoEquiping(Item(kArmour));
  EXPECT_TRUE(Point("Chest")->IsEmpty());
}

TEST_F(HeldItems, AWornHelmetReachesTheHostAndItsArmourLowersTheDamage) {
  Give(kHelmet);
  ItemSticker* head = nullptr;
  for (ItemSticker* p : hostCopy->gameObject().GetComponentsInChildren<ItemSticker>(true)) {
    if (p->gameObject().name == "Head") head = p;
  }
  ASSERT_NE(head, nullptr);
  ASSERT_TRUE(match.StepUntil([&] { return head->ItemIndex == kHelmet; }));
  ItemEquipment* worn = head->GetEquipped();
  ASSERT_NE(worn, nullptr);
  EXPECT_FLOAT_EQ(worn->Armor, 0.3f);

  // A head hit on the host: the helmet takes its share.
  eng::Runtime::Scope scope(match.host->rt);
  auto* zone = head->gameObject().AddComponent<HitMark>();
  zone->DamageManage = hostCopy;
  zone->Armor = head;
  const int before = hostCopy->HP.Get();
  DamagePackage hit;
  hit.Damage = 50;
  hit.ID = -1;
  zone->OnHit(hit);
  EXPECT_EQ(before - hostCopy->HP.Get(), 35);
}

// ---- guns -----------------------------------------------------------------------------------------

TEST_F(HeldItems, SemiAutomaticFiresOncePerPressAndAutomaticEveryFireRate) {
  struct Case {
    int gun;
    int presses;
    int framesHeld;
    int minShots, maxShots;
  };
  // The rifle (0.12 s) held for a second shoots every seven frames of 20 ms; the pistol once a press.
  const Case cases[] = {{kRifle, 1, 50, 7, 8}, {kPistol, 3, 20, 3, 3}};
  Give(kAmmo, 200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gun);
    Give(c.gun);
    Ready();
    FPSWeaponEquipment* gun = Held<FPSWeaponEquipment>();
    ASSERT_NE(gun, nullptr);
    ASSERT_EQ(gun->ItemIndex, c.gun);
    const int before = gun->Ammo;
    eng::ScriptedInput script;
    int frame = 0;
    for (int p = 0; p < c.presses; ++p) {
      script.At(frame).SetButton("Fire1", true);
      script.At(frame + c.framesHeld).SetButton("Fire1", false);
      frame += c.framesHeld + 20;
    }
    Play(std::move(script));
    RunScript();
    const int shots = before - gun->Ammo;
    EXPECT_GE(shots, c.minShots);
    EXPECT_LE(shots, c.maxShots);
  }
  EXPECT_EQ(match.host->net->counters().refusedRequests, 0u) << "honest shots are all accepted";
}

TEST_F(HeldItems, ReloadFillsClipByClipFromTheInventoryAndTheSlotKeepsTheMagazine) {
  Slot shells = Give(kShells, 3);
  Slot shotgun = Give(kShotgun);
  match.Step(2);
  FPSWeaponEquipment* gun = Held<FPSWeaponEquipment>();
  ASSERT_NE(gun, nullptr);
  gun->Ammo = 0;  // empty: it starts reloading by itself, one shell per reload
  match.Step(3);
  EXPECT_TRUE(gun->reloading);
  match.RunFor(gun->ReloadTime * 1.5f);
  EXPECT_EQ(gun->Ammo, 1);
  match.RunFor(gun->ReloadTime * 3.0f);
  EXPECT_EQ(gun->Ammo, 3) << "three shells in the inventory, three in the gun";
  EXPECT_EQ(Inventory().GetItemNum(Item(kShells)), 0);
  EXPECT_FALSE(gun->reloading);
  EXPECT_EQ(shotgun->NumTag, 3) << "the magazine is kept in the slot";
  EXPECT_EQ(gun->Info, "3/0");

  // Back in the hands later, the magazine is what the slot kept; a slot naming more than the gun can
  // hold gives a full magazine, no more.
  eng::Runtime::Scope scope(match.client->rt);
  for (auto [kept, expected] : std::vector<std::pair<int, int>>{{2, 2}, {999, 6}, {-5, 0}}) {
    shotgun->NumTag = kept;
    Inventory().ToggleUseEquipped(shotgun);
    ASSERT_NE(Held<FPSWeaponEquipment>(), nullptr);
    EXPECT_EQ(Held<FPSWeaponEquipment>()->Ammo, expected) << "slot said " << kept;
  }
  (void)shells;
}

TEST_F(HeldItems, InfiniteAmmoNeverRunsOutAndAGunWithoutSlotWritesNowhere) {
  Slot axeSlot = Give(kAxe);
  Ready();
  FPSWeaponEquipment* axe = Held<FPSWeaponEquipment>();
  ASSERT_NE(axe, nullptr);
  const int before = axe->Ammo;
  Play(eng::ScriptedInput().At(0).SetButton("Fire1", true).At(2).SetButton("Fire1", false).At(40).SetButton(
      "Fire1", true).At(42).SetButton("Fire1", false));
  RunScript();
  EXPECT_EQ(axe->Ammo, before);
  EXPECT_EQ(axe->Info, "Infinity");

  // A gun shown without a slot (as the default hand is) keeps its magazine to itself.
  eng::Runtime::Scope scope(match.client->rt);
  Inventory().AttachFPSItemView(Item(kRifle)->ItemFPS);
  match.Step(1);
  FPSWeaponEquipment* loose = Held<FPSWeaponEquipment>();
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->ItemIndex, kRifle);
  EXPECT_EQ(loose->CollectorSlot, nullptr);
  axeSlot->NumTag = 7;
  loose->Ammo = 11;
  match.Step(3);
  EXPECT_EQ(axeSlot->NumTag, 7);
  for (const Slot& s : Inventory().Items) EXPECT_NE(s->NumTag, 11) << "no slot took the loose gun's magazine";
}

TEST_F(HeldItems, ZoomSteadiesTheSeedToZero) {
  Give(kAmmo, 100);
  Give(kRifle);
  Ready();
  FPSWeaponEquipment* gun = Held<FPSWeaponEquipment>();
  ASSERT_NE(gun, nullptr);
  std::set<int> seeds;
  auto fire = [&](int shots) {
    std::set<int> seen;
    for (int i = 0; i < shots; ++i) {
      Play(eng::ScriptedInput().At(0).SetButton("Fire1", true).At(1).SetButton("Fire1", false));
      RunScript(8);
      seen.insert(gun->LastSeed);
    }
    return seen;
  };
  const std::set<int> hip = fire(6);
  EXPECT_GT(hip.size(), 1u) << "from the hip every shot draws its own seed";
  Play(eng::ScriptedInput().At(0).SetButton("Fire2", true).At(1).SetButton("Fire2", false));
  RunScript();
  ASSERT_TRUE(mine->gameObject().GetComponent<FPSController>()->zooming);
  EXPECT_EQ(fire(4), std::set<int>{0});
}

TEST_F(HeldItems, AShotgunsPelletsMatchOnHostAndClient) {
  HitRecorder& onHost = PlaceTarget(match.host->rt, {0, 1.5f, 12}, "Untagged", nullptr, {30, 30, 1});
  HitRecorder& onClient = PlaceTarget(match.client->rt, {0, 1.5f, 12}, "Untagged", nullptr, {30, 30, 1});
  Give(kShells, 10);
  Give(kShotgun);
  Ready();
  Play(eng::ScriptedInput().At(0).SetButton("Fire1", true).At(1).SetButton("Fire1", false));
  RunScript(10);
  ASSERT_EQ(onHost.Hits.size(), 8u);
  ASSERT_EQ(onClient.Hits.size(), 8u);
  std::set<std::vector<float>> directions;
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(onHost.Hits[i].Direction, onClient.Hits[i].Direction) << "pellet " << i;
    EXPECT_EQ(onHost.Hits[i].Damage, 10);
    directions.insert({onHost.Hits[i].Direction.x, onHost.Hits[i].Direction.y});
  }
  EXPECT_GT(directions.size(), 1u) << "the pellets scatter";
  // The host sees the shot on the gun the body holds: its flash at the muzzle.
  int flashes = 0;
  for (const auto& obj : match.host->rt.objects()) flashes += obj->IsAlive() && obj->name == "MuzzleFlash(Clone)";
  EXPECT_EQ(flashes, 1);
}

TEST_F(HeldItems, TheHostRefusesShotsFasterThanTheGunsFireRate) {
  HitRecorder& wall = PlaceTarget(match.host->rt, {0, 1.5f, 10}, "Untagged", nullptr, {30, 30, 1});
  Give(kRifle);
  ASSERT_TRUE(match.StepUntil([&] { return hostCopy->HeldItemIndex() == kRifle; }));
  // A modified client asks for a rifle shot every frame (20 ms; the rifle allows one per 120 ms).
  for (int i = 0; i < 60; ++i) {
    {
      eng::Runtime::Scope scope(match.client->rt);
      mine->DoDamageByItemIndex(mine->transform().position() + glm::vec3(0, 1.6f, 0), {0, 0, 1}, kRifle, 0);
    }
    match.Step();
  }
  match.Step(5);
  // 1.2 s allows ten shots plus the burst a link without delay may bring at once (half a second's).
  EXPECT_LE(wall.Hits.size(), 16u);
  EXPECT_GE(wall.Hits.size(), 9u);
  EXPECT_GT(match.host->net->counters().refusedRequests, 40u);

  // An honest client on a link of 60 ms each way fires at the rifle's rate. One shot is held back
  // half a second, as a lost datagram waits for its resend, and the four behind it come with it:
  // all ten count.
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      match.Step();
      match.network().Advance(kFrame);
    }
  };
  match.network().SetLatencySteps(3);
  frames(100);  // the round trip is measured, and the gate fills again
  const uint64_t refused = match.host->net->counters().refusedRequests;
  const size_t hits = wall.Hits.size();
  for (int shot = 0; shot < 10; ++shot) {
    match.network().SetLatencySteps(shot == 2 ? 30 : 3);
    {
      eng::Runtime::Scope scope(match.client->rt);
      mine->DoDamageByItemIndex(mine->transform().position() + glm::vec3(0, 1.6f, 0), {0, 0, 1}, kRifle, 0);
    }
    frames(7);  // 140 ms apart: within the rifle's 120 ms
  }
  match.network().SetLatencySteps(3);
  frames(60);
  EXPECT_EQ(match.host->net->counters().refusedRequests, refused) << "an honest burst was refused";
  EXPECT_EQ(wall.Hits.size(), hits + 10);
}

// ---- consumables and throwables -------------------------------------------------------------------

TEST_F(HeldItems, ConsumablesApplyTheHostsCatalogueAmountsAndAreUsedUp) {
  auto* living = hostCopy->gameObject().GetComponent<CharacterLiving>();
  ASSERT_NE(living, nullptr);
  // The client's copy of the catalogue says food heals a lot; only the host's copy counts.
  {
    eng::Runtime::Scope scope(match.client->rt);
    auto* use = Item(kFood)->FPSView()->gameObject().GetComponent<FPSItemUsing>();
    use->Item.Get()->GetComponent<ApplyFood>()->HealthPlus = 200;
  }
  struct Case {
    int item;
    int food, water, hp;  // what one use adds on the host
  };
  const Case cases[] = {{kFood, 25, 5, 0}, {kWater, 0, 30, 0}, {kMedkit, 0, 0, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Slot slot = Give(c.item, 2);
    {
      eng::Runtime::Scope scope(match.client->rt);
      Inventory().ToggleUseEquipped(slot);
    }
    Ready();
    ASSERT_NE(Held<FPSItemUsing>(), nullptr);
    // The needs fall on their own every so often; stay clear of a fall while using.
    {
      eng::Runtime::Scope scope(match.host->rt);
      living->Hungry = 50;
      living->Water = 50;
      hostCopy->HP = 40;
    }
    Play(eng::ScriptedInput().At(0).SetButton("Fire1", true).At(1).SetButton("Fire1", false));
    RunScript(5);
    EXPECT_EQ(int(living->Hungry.Get()), 50 + c.food);
    EXPECT_EQ(int(living->Water.Get()), 50 + c.water);
    EXPECT_EQ(int(hostCopy->HP.Get()), 40 + c.hp);
    EXPECT_EQ(Inventory().GetItemNum(Item(c.item)), 1) << "one of two used up";
  }
  // A modified client naming what is no consumable, or a consumable its body does not hold (the
  // medkit is in the hands now), gets nothing.
  const uint64_t refusedBefore = match.host->net->counters().refusedRequests;
  const int hpBefore = hostCopy->HP.Get(), foodBefore = living->Hungry.Get();
  match.RunFor(1.0f);
  for (int item : {kRifle, kFood}) {
    eng::Runtime::Scope scope(match.client->rt);
    mine->gameObject().GetComponent<CharacterLiving>()->UseItem(item);
  }
  match.Step(3);
  EXPECT_EQ(int(hostCopy->HP.Get()), hpBefore);
  EXPECT_EQ(int(living->Hungry.Get()), foodBefore);
  EXPECT_EQ(match.host->net->counters().refusedRequests, refusedBefore + 2);
}

// Dropping the held food in the frame it is eaten, before or after the bite: every piece is eaten
// once, in the inventory or lying in the world, never two of them.
TEST_F(HeldItems, DroppingFoodWhileEatingItMakesAndLosesNothing) {
  auto* living = hostCopy->gameObject().GetComponent<CharacterLiving>();
  ASSERT_NE(living, nullptr);
  auto lying = [&](int position) {
    int n = 0;
    const std::string id = match.host->Catalogue()->GetItem(position)->ItemID;
    for (ItemData* item : match.host->rt.FindObjectsOfType<ItemData>()) {
      if (item->gameObject().GetComponent<eng::net::NetworkIdentity>() && item->ItemID == id) n += item->Quantity.Get();
    }
    return n;
  };
  for (bool dropFirst : {false, true}) {
    SCOPED_TRACE(dropFirst ? "dropped, then the bite" : "the bite, then dropped");
    Slot slot = Give(kFood, 3);
    {
      eng::Runtime::Scope scope(match.client->rt);
      Inventory().ToggleUseEquipped(slot);
    }
    Ready();
    auto* food = Held<FPSItemUsing>();
    ASSERT_NE(food, nullptr);
    {
      eng::Runtime::Scope scope(match.host->rt);
      living->Hungry = 10;
    }
    match.Step(2);
    const int before = Inventory().GetItemNum(Item(kFood)) + lying(kFood);
    {
      eng::Runtime::Scope scope(match.client->rt);
      Slot held = Inventory().GetItemCollectorByItemIndex(kFood);
      ASSERT_TRUE(held);
      if (dropFirst) Inventory().DropItemByCollector(held, held->Num);
      food->Trigger();
      food->OnTriggerRelease();
      if (!dropFirst && Inventory().GetItemCollectorByItemIndex(kFood)) {
        Slot rest = Inventory().GetItemCollectorByItemIndex(kFood);
        Inventory().DropItemByCollector(rest, rest->Num);
      }
    }
    match.RunFor(0.5f);
    const int eaten = (int(living->Hungry.Get()) - 10) / 25;
    EXPECT_EQ(eaten, dropFirst ? 0 : 1) << "a bite only of food still in the hands";
    EXPECT_EQ(Inventory().GetItemNum(Item(kFood)) + lying(kFood) + eaten, before) << "each piece eaten, held or lying, once";
    // Tidy up for the next round: the world's copies and what is left in the hands go.
    {
      eng::Runtime::Scope scope(match.client->rt);
      Inventory().RemoveItem(Item(kFood), Inventory().GetItemNum(Item(kFood)));
    }
    eng::Runtime::Scope scope(match.host->rt);
    for (ItemData* item : match.host->rt.FindObjectsOfType<ItemData>()) {
      if (item->gameObject().GetComponent<eng::net::NetworkIdentity>()) DestroyEverywhere(item->gameObject());
    }
    match.Step(3);
  }
}

TEST_F(HeldItems, AGrenadesExplosionCreditsTheThrower) {
  {
    eng::Runtime::Scope scope(match.host->rt);
    Quarnel(match.host->rt).gameNetwork = match.host->rt.CreateObject("Network")->AddComponent<GameNetwork>();
  }
  hostCopy->Team = 3;
  Slot grenades = Give(kGrenade, 2);
  {
    eng::Runtime::Scope scope(match.client->rt);
    Inventory().ToggleUseEquipped(grenades);
  }
  Ready();
  Play(eng::ScriptedInput().At(0).SetButton("Fire1", true).At(1).SetButton("Fire1", false));
  RunScript(3);
  EXPECT_EQ(Inventory().GetItemNum(Item(kGrenade)), 1);
  ASSERT_EQ(match.host->rt.FindObjectsOfType<Projectile>().size(), 1u);
  Explosion* blast = nullptr;
  ASSERT_TRUE(match.StepUntil([&] {
    auto found = match.host->rt.FindObjectsOfType<Explosion>();
    blast = found.empty() ? nullptr : found.front();
    return blast != nullptr;
  }, 250));
  EXPECT_EQ(blast->OwnerID.Get(), hostCopy->NetID.Get());
  EXPECT_EQ(blast->OwnerTeam.Get(), hostCopy->Team.Get());
  EXPECT_TRUE(match.host->rt.FindObjectsOfType<Projectile>().empty());
}

// ---- controls -------------------------------------------------------------------------------------

TEST_F(HeldItems, OnlyTheLocalBodyTakesThePointerAndTheCrosshairMarksOwnHits) {
  EXPECT_TRUE(match.client->rt.GetModule<eng::Input>()->PointerLocked());
  EXPECT_FALSE(match.host->rt.GetModule<eng::Input>()->PointerLocked())
      << "the host's copy of someone else's body leaves the host's pointer alone";
  Give(kAmmo, 30);
  Give(kRifle);
  match.Step(2);
  auto* crosshair = Held<Crosshair>();
  ASSERT_NE(crosshair, nullptr);
  EXPECT_FALSE(crosshair->ShowingHit());
  HitRecorder& target = PlaceTarget(match.client->rt, {0, 1.5f, 8});
  (void)target;
  // The client's own ray hits a zone: the marker shows for its duration, then goes.
  eng::Runtime::Scope scope(match.client->rt);
  auto* zoneObj = match.client->rt.CreateObject("Zone");
  auto* zone = zoneObj->AddComponent<HitMark>();
  zone->DamageManage = hostCopy == nullptr ? nullptr : mine;
  match.client->manager->PlayerNetID = mine->NetID.Get();
  DamagePackage own;
  own.ID = mine->NetID.Get();
  zone->OnHitTest(own);
  EXPECT_TRUE(crosshair->ShowingHit());
  match.RunFor(crosshair->HitDuration + 0.1f);
  EXPECT_FALSE(crosshair->ShowingHit());
}

TEST_F(HeldItems, ScriptedInputWalksLooksJumpsBesideAWallCrouchesAndClimbs) {
  // A wall just ahead, and a ladder's volume to the right.
  for (CharacterDevice* d : {match.host.get(), match.client.get()}) {
    eng::Runtime::Scope scope(d->rt);
    eng::GameObject* wall = d->rt.CreateObject("Wall");
    wall->transform().SetPosition({0, 1.5f, 2.0f});
    wall->AddComponent<eng::BoxCollider>()->Size = {6, 3, 0.5f};
  }
  CharacterMotor* motor = mine->Motor.Get();
  ASSERT_NE(motor, nullptr);
  // Walk into the wall, then jump against it.
  Play(eng::ScriptedInput().At(0).Press(eng::Key::W).At(60).Press(eng::Key::Space).At(62).Release(eng::Key::Space));
  match.StepUntil([&] { return input->ScriptRunning() == false; }, 200);
  const float startY = mine->transform().position().y;
  float peak = startY;
  for (int i = 0; i < 30; ++i) {
    match.Step();
    peak = std::max(peak, mine->transform().position().y);
  }
  EXPECT_GT(mine->transform().position().z, 1.0f) << "walked up to the wall";
  EXPECT_GT(peak - startY, 0.5f) << "jumped beside the wall";
  match.RunFor(1.0f);
  EXPECT_TRUE(motor->grounded);
  Play(eng::ScriptedInput().At(0).Release(eng::Key::W));
  RunScript();

  // Look: the mouse turns the body and tilts the camera, within the body preset's pitch.
  const float yawBefore = mine->transform().eulerAngles().y;
  Play(eng::ScriptedInput().At(0).MoveMouse(40, 0).At(1).MoveMouse(0, -2000));
  RunScript(20);
  EXPECT_GT(std::abs(mine->transform().eulerAngles().y - yawBefore), 10.0f);
  auto* fps = mine->gameObject().GetComponent<FPSController>();
  EXPECT_LE(fps->rotationY, hostCopy->MovementPreset[0].FPSCameraMaxY + 1e-3f);
  EXPECT_GT(fps->rotationY, 10.0f) << "looked up";

  // Crouch: the next body state.
  Play(eng::ScriptedInput().At(0).Tap(eng::Key::C));
  RunScript(30);
  EXPECT_EQ(int(hostCopy->MovementIndex.Get()), 1);
  auto* eye = mine->gameObject().GetComponentInChildren<FPSCamera>(true);
  EXPECT_NEAR(eye->transform().localPosition().y, 1.0f, 0.05f) << "the eye goes down with the body";
  Play(eng::ScriptedInput().At(0).Tap(eng::Key::C));
  RunScript(10);
  EXPECT_EQ(int(hostCopy->MovementIndex.Get()), 0);

  // A ladder where the body stands: pushing forward lifts it.
  {
    eng::Runtime::Scope scope(match.client->rt);
    eng::GameObject* ladder = match.client->rt.CreateObject("Ladder");
    ladder->transform().SetPosition(mine->transform().position() + glm::vec3(0, 1.5f, 0));
    auto* box = ladder->AddComponent<eng::BoxCollider>();
    box->Size = {2, 3, 2};
    box->SetTrigger(true);
    ladder->AddComponent<Ladder>();
  }
  match.Step(2);
  const float before = mine->transform().position().y;
  Play(eng::ScriptedInput().At(0).Press(eng::Key::W).At(40).Release(eng::Key::W));
  RunScript(0);
  EXPECT_GT(mine->transform().position().y - before, 0.5f);
}

// The same walk from each device a player may have: keys, a controller's stick, the touch stick.
TEST_F(HeldItems, KeyboardControllerAndTouchEachWalkTheBody) {
  struct Case {
    const char* device;
    std::function<void(bool)> push;  // true: push forward, false: let go
  };
  eng::TouchControls touch = eng::TouchControls::Default(1280, 720);
  const eng::TouchStick stick = *touch.FindStick("Move");
  MobileController* mobile = nullptr;
  const Case cases[] = {
      {"keyboard", [&](bool on) { on ? input->KeyDown(eng::Key::W) : input->KeyUp(eng::Key::W); }},
      {"controller", [&](bool on) { input->ControllerAxisMoved(eng::ControllerAxis::LeftY, on ? -1.0f : 0.0f); }},
      {"touch", [&](bool on) {
         if (!mobile) {
           eng::Runtime::Scope scope(match.client->rt);
           input->SetTouchControls(touch);
           mobile = match.client->rt.CreateObject("Touch Controls")->AddComponent<MobileController>();
         }
         // The screen is y-down: above the stick's centre is forward.
         input->Touch(1, stick.center.x, stick.center.y + (on ? -stick.radius : 0.0f),
                      on ? eng::TouchPhase::Began : eng::TouchPhase::Ended);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    const glm::vec3 before = mine->transform().position();
    c.push(true);
    match.Step(40);
    c.push(false);
    match.Step(20);
    EXPECT_GT(mine->transform().position().z - before.z, 0.8f);
  }
  EXPECT_FALSE(mine->gameObject().GetComponent<FPSInputController>()->enabled())
      << "the touch set takes over from the keyboard reader";
  EXPECT_TRUE(MouseLock::IsMobileControl(match.client->rt));
}

TEST_F(HeldItems, TheHandResetClearsTheHandAndLeavesAnEmptyHandAlone) {
  eng::Runtime::Scope scope(match.client->rt);
  auto* reset = match.client->rt.CreateObject("Reset")->AddComponent<ResetarMao>();
  eng::GameObject* hand = match.client->rt.Find("FPSItemView");
  ASSERT_NE(hand, nullptr);
  ASSERT_EQ(hand->transform().childCount(), 1u) << "the default hand";
  hand->transform().GetChild(0)->gameObject().name = "cleared";
  reset->Mao();
  match.Step(2);
  ASSERT_EQ(hand->transform().childCount(), 1u) << "the default hand comes back";
  EXPECT_EQ(hand->transform().GetChild(0)->gameObject().name, "Hands(Clone)") << "a new one: the old was cleared";
  // An empty slot: nothing to clear, nothing else touched.
  Inventory().RemoveEquippedItem(Inventory().FPSObject.Get());
  const size_t objects = match.client->rt.objects().size();
  reset->Mao();
  EXPECT_EQ(match.client->rt.objects().size(), objects);
}

TEST_F(HeldItems, TheViewSwitchKeepsTheHeldItemAndShowsTheBody) {
  Slot rifle = Give(kRifle);
  Give(kAmmo, 30);
  match.Step(2);
  auto* view = mine->gameObject().GetComponent<PlayerView>();
  auto* camera = view->FPSCamera.Get();
  ASSERT_NE(camera, nullptr);
  eng::Renderer* torso = nullptr;
  for (eng::Renderer* r : mine->gameObject().GetComponentsInChildren<eng::Renderer>(true)) {
    if (r->gameObject().name == "Body" && r->transform().parent() == &mine->transform()) torso = r;
  }
  ASSERT_NE(torso, nullptr);
  EXPECT_FALSE(torso->enabled()) << "in first person the player does not see its own body";

  Play(eng::ScriptedInput().At(0).Tap(eng::Key::V));
  RunScript(5);
  EXPECT_TRUE(view->ThirdView);
  EXPECT_TRUE(camera->IsThirdView);
  EXPECT_TRUE(torso->enabled());
  EXPECT_TRUE(rifle->InUse);
  ASSERT_NE(Held<FPSWeaponEquipment>(), nullptr);
  EXPECT_EQ(Held<FPSWeaponEquipment>()->ItemIndex, kRifle);
  EXPECT_GT(glm::length(camera->MainCamera->transform().localPosition()), 1.0f) << "behind the shoulder";
  EXPECT_EQ(Point("Hand")->ItemIndex, kRifle) << "the body still holds the rifle";
  // A wall close behind: the camera comes in front of it instead of looking through it.
  {
    eng::Runtime::Scope scope(match.client->rt);
    eng::GameObject* wall = match.client->rt.CreateObject("Wall Behind");
    wall->transform().SetPosition(mine->transform().position() + glm::vec3(0, 1.5f, -1.2f));
    wall->AddComponent<eng::BoxCollider>()->Size = {8, 4, 0.2f};
  }
  match.Step(5);
  EXPECT_GT(camera->MainCamera->transform().position().z, mine->transform().position().z - 1.1f);
  // From behind the shoulder the rifle still fires, and the host takes the shot.
  HitRecorder& wall = PlaceTarget(match.host->rt, {0, 1.5f, 10}, "Untagged", nullptr, {30, 30, 1});
  match.RunFor(0.5f);
  Play(eng::ScriptedInput().At(0).SetButton("Fire1", true).At(1).SetButton("Fire1", false));
  RunScript(8);
  EXPECT_EQ(wall.Hits.size(), 1u);

  Play(eng::ScriptedInput().At(0).Tap(eng::Key::V));
  RunScript(5);
  EXPECT_FALSE(view->ThirdView);
  EXPECT_EQ(Held<FPSWeaponEquipment>()->ItemIndex, kRifle);
  EXPECT_FALSE(torso->enabled());
}

// What comes onto the body after its first frames (an item put on a point, a part moved in or out)
// follows the view like the parts it started with, and a point that hides its copy keeps it hidden.
TEST_F(HeldItems, PartsPutOnTheBodyLaterFollowTheViewAndThePointsThatHideThem) {
  auto* view = mine->gameObject().GetComponent<PlayerView>();
  eng::GameObject* model = nullptr;
  for (const auto& part : view->PlayerObjects) {
    if (part && part->name == "Model") model = part.Get();
  }
  ASSERT_NE(model, nullptr);
  auto renderersUnder = [](ItemSticker* point) {
    std::vector<eng::Renderer*> out;
    for (eng::Transform* child : point->transform().children()) {
      for (eng::Renderer* r : child->gameObject().GetComponentsInChildren<eng::Renderer>(true)) out.push_back(r);
    }
    return out;
  };
  Play(eng::ScriptedInput().At(0).Tap(eng::Key::V));
  RunScript(5);
  ASSERT_TRUE(view->ThirdView);

  // The rifle comes into the hands: its copy on the back hides, the one in the hand shows.
  Give(kRifle);
  Give(kAmmo, 30);
  match.Step(3);
  ItemSticker* back = Point("Back");
  ASSERT_FALSE(renderersUnder(back).empty());
  ASSERT_FALSE(back->IsVisible);
  for (eng::Renderer* r : renderersUnder(back)) EXPECT_FALSE(r->enabled()) << "the back's copy of the held rifle";
  ASSERT_FALSE(renderersUnder(Point("Hand")).empty());
  for (eng::Renderer* r : renderersUnder(Point("Hand"))) EXPECT_TRUE(r->enabled()) << "the rifle in the hand";
  // The point alone shows and hides its copy (nothing comes onto the body or leaves it).
  {
    eng::Runtime::Scope scope(match.client->rt);
    back->Visible(true);
  }
  match.Step(2);
  for (eng::Renderer* r : renderersUnder(back)) EXPECT_TRUE(r->enabled()) << "the back shows its copy";
  {
    eng::Runtime::Scope scope(match.client->rt);
    back->Visible(false);
  }
  match.Step(2);
  for (eng::Renderer* r : renderersUnder(back)) EXPECT_FALSE(r->enabled()) << "the back hides its copy";

  // The shotgun takes the hands: the rifle's copy on the back shows again, though nothing was added there.
  Give(kShotgun);
  match.Step(3);
  ASSERT_TRUE(back->IsVisible);
  ASSERT_FALSE(renderersUnder(back).empty());
  for (eng::Renderer* r : renderersUnder(back)) EXPECT_TRUE(r->enabled()) << "the rifle, no longer held";

  // A part made after the first frames, and one moved onto the body, follow the view.
  eng::Runtime& rt = match.client->rt;
  eng::Runtime::Scope scope(rt);
  auto* made = rt.CreateObject("Late Part", &model->transform())->AddComponent<eng::MeshRenderer>();
  eng::GameObject* loose = rt.CreateObject("Loose Part");
  auto* moved = loose->AddComponent<eng::MeshRenderer>();
  match.Step(1);
  EXPECT_TRUE(moved->enabled());
  loose->transform().SetParent(&model->transform());
  Play(eng::ScriptedInput().At(0).Tap(eng::Key::V));
  RunScript(3);
  ASSERT_FALSE(view->ThirdView);
  EXPECT_FALSE(made->enabled()) << "first person hides the body's own parts";
  EXPECT_FALSE(moved->enabled());
  // Moved off the body again, a part is no longer the view's to show or hide.
  loose->transform().SetParent(nullptr);
  moved->SetEnabled(true);
  match.Step(2);
  EXPECT_TRUE(moved->enabled());
  EXPECT_FALSE(made->enabled());
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// The stand-alone look of a camera: the mouse turns it within its limits, and holding the breath
// stills the breathing noise.
TEST(MouseLookingLook, TurnsWithinItsLimitsAndHoldingTheBreathStillsTheNoise) {
  eng::Runtime rt(CharacterDevice::Options("look"));
  eng::Runtime::Scope scope(rt);
  auto& input = rt.AddModule<eng::Input>(rt);
  auto* look = rt.CreateObject("Scope Camera")->AddComponent<MouseLooking>();
  look->delayMouse = 1.0f;  // follows at once
  rt.Step(0.02f);
  input.MouseMotion(0, -1000);  // far up
  rt.Step(0.02f);
  EXPECT_FLOAT_EQ(look->rotationY, look->maximumY);
  input.MouseMotion(100, 0);
  rt.Step(0.02f);
  EXPECT_NEAR(look->rotationX, 0.1f * 100 * look->sensitivityX, 1e-3f);

  look->Noise = true;
  look->Holdbreath(0.0f);
  for (int i = 0; i < 200; ++i) rt.Step(0.02f);  // the breath held, the noise no longer moves it
  const float x = look->rotationX, y = look->rotationY;
  for (int i = 0; i < 50; ++i) rt.Step(0.02f);
  EXPECT_NEAR(look->rotationX, x, 0.01f);
  EXPECT_NEAR(look->rotationY, y, 0.01f);
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// The idle cycler of a held item: "Prim" for its time, then "Seg", then "Ter", then "Prim" again.
TEST(IdleCycler, HandsOnFromOneAnimationFlagToTheNextAfterItsTime) {
  eng::Runtime rt(CharacterDevice::Options("cycler"));
  eng::Runtime::Scope scope(rt);
  eng::GameObject* model = rt.CreateObject("Model");
  auto* animator = model->AddComponent<eng::Animator>();
  std::string error;
  auto controller = eng::AnimatorController::FromJson(
      nlohmann::json::parse(R"({"parameters": [{"name": "Prim", "type": "bool", "default": true},
                                                 {"name": "Seg", "type": "bool"}, {"name": "Ter", "type": "bool"}],
                                "default": "Idle", "states": [{"name": "Idle", "length": 1.0, "loop": true}]})"),
      "cycler", &error);
  ASSERT_NE(controller, nullptr) << error;
  animator->SetController(controller);
  auto* cycler = model->AddComponent<ControleAnimacao_Tesk>();
  cycler->Anim = animator;
  auto on = [&] {
    std::string flags;
    for (const char* f : {"Prim", "Seg", "Ter"}) flags += animator->GetBool(f) ? f : "";
    return flags;
  };
  struct Stage {
    float seconds;
    const char* then;
  };
  // Each time a little past the stage's own (7, 5, 1.6 s).
  for (const Stage& s : {Stage{6.9f, "Prim"}, Stage{0.2f, "Seg"}, Stage{5.0f, "Ter"}, Stage{1.6f, "Prim"}}) {
    for (int i = 0; i < int(s.seconds / 0.02f + 0.5f); ++i) rt.Step(0.02f);
    EXPECT_EQ(on(), s.then) << "after another " << s.seconds << " s";
  }
}

}  // namespace
}  // namespace game::testing
