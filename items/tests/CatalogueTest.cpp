/*
 * Checks how catalogue items are looked up, how their copies behave in the world, and what
 * clearing a slot record leaves behind. The catalogue and world tests build a local ItemWorld, so
 * renaming or flagging an item stays within one test. The copy tests share one path: set a flag on
 * the catalogue item if one is needed, instantiate it, step the world so that the copy's own logic
 * runs, then read the copy or a probe. A flag has to be set before the copy is made, since the
 * copy starts from the catalogue item's state.
 */
#include <gtest/gtest.h>

#include "characters/CharacterSystem.h"
#include "characters/FPSItemEquipment.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/Rigidbody.h"
#include "items/ItemRecords.h"
#include "items/PlayerHUDCanvas.h"
#include "items/tests/ItemWorld.h"

namespace game {
namespace {

using testing::ItemWorld;

// Stands in for a character's body: counts the items handed to it.
struct PickupProbe : eng::Behaviour {
  VK_COMPONENT(PickupProbe)
  int received = 0;
  // Counts calls and ignores which item came. Describe lists the method by name, so a caller that
  // does not know this class can still reach it.
  void PickupItemCallback(eng::Ref<ItemData>) { ++received; }
  static void Describe(auto& t) { t.Method("PickupItemCallback", &PickupProbe::PickupItemCallback); }
};

TEST(Catalogue, IdentifiersFollowCatalogueOrder) {
  ItemWorld w;
  ASSERT_EQ(w.manager->Count(), 5);
  for (int i = 0; i < w.manager->Count(); ++i) EXPECT_EQ(w.Item(i)->ItemID, "QN" + std::to_string(i));
  EXPECT_EQ(w.manager->GetIndexByID("QN2"), 2);
  // Identifiers match by exact case, and a miss gives -1 rather than a failure.
  EXPECT_EQ(w.manager->GetIndexByID("qn2"), -1);
  EXPECT_EQ(w.manager->GetIndexByID(""), -1);
  // With five items the valid positions are 0 to 4, so -1 and 5 are the nearest misses on either
  // side.
  EXPECT_EQ(w.manager->GetItem(-1), nullptr);
  EXPECT_EQ(w.manager->GetItem(w.manager->Count()), nullptr);
  // The first-person views are stamped with their item's identity and listed by position.
  FPSItemEquipment* view = w.manager->GetFPSitem(testing::kRifle);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->ItemID, "QN2");
  EXPECT_EQ(view->ItemIndex, testing::kRifle);
  EXPECT_EQ(w.manager->GetFPSitem(testing::kAmmo), nullptr);  // no view: none, not a failure
}

TEST(Catalogue, LookUpsByNameAndItem) {
  ItemWorld w;
  // Two entries with one name: the lower position wins.
  w.Item(testing::kHelmet)->ItemName = "Bandage";
  EXPECT_EQ(w.manager->GetIndexByName("Bandage"), testing::kBandage);
  EXPECT_EQ(w.manager->GetItemDataByName("Bandage"), w.Item(testing::kBandage));
  // Names are matched by exact case too.
  EXPECT_EQ(w.manager->GetIndexByName("bandage"), -1);

  // A world copy resolves to its catalogue entry, never to itself.
  eng::GameObject* copy = w.rt.Instantiate(w.Item(testing::kRifle)->gameObject(), {1, 0, 1}, glm::quat(1, 0, 0, 0));
  auto* data = copy->GetComponent<ItemData>();
  EXPECT_EQ(data->ItemID, "QN2");
  // The copy carries the same ItemID, yet the result must be the catalogue's own pointer, which
  // tells the two objects apart.
  EXPECT_EQ(w.manager->CloneItemData(data), w.Item(testing::kRifle));
  EXPECT_EQ(w.manager->GetItemIndexByItemData(data), testing::kRifle);
  // Takes an identifier string, not a position, and returns the catalogue entry itself instead of
  // a new object.
  EXPECT_EQ(w.manager->CloneItemDataByIndex("QN2"), w.Item(testing::kRifle));
  EXPECT_EQ(w.manager->CloneItemData(nullptr), nullptr);
}

TEST(Catalogue, CatalogueItemsAreSpawnable) {
  ItemWorld w;
  auto* net = w.rt.GetModule<eng::net::NetworkSystem>();
  // The test registers nothing itself, so building the world must already have made these names
  // spawnable.
  for (const char* name : {"items/Ammo", "items/Rifle", "items/Helmet"}) EXPECT_TRUE(net->IsSpawnable(name)) << name;
}

TEST(WorldCopy, StartsTaggedAndTimesOut) {
  ItemWorld w;
  w.Item(testing::kBandage)->TimeTodestroy = true;
  eng::GameObject* copy = w.rt.Instantiate(w.Item(testing::kBandage)->gameObject(), {3, 0, 3}, glm::quat(1, 0, 0, 0));
  // The reference turns false once the object is destroyed; the raw pointer would dangle by then
  // and must not be read.
  eng::Ref<eng::GameObject> ref(copy);
  w.Step();
  EXPECT_EQ(copy->tag, "Item");
  // 19.5 / 0.02 is 975 steps and the later 1.0 / 0.02 is 50 more, so the copy has to vanish
  // between about 19.5 and 20.5 seconds.
  w.Step(static_cast<int>(19.5f / 0.02f));
  EXPECT_TRUE(ref) << "gone before its time";
  w.Step(static_cast<int>(1.0f / 0.02f));
  EXPECT_FALSE(ref);
}

TEST(WorldCopy, AutoPickupGoesToTheFirstPlayerOnly) {
  eng::RegisterType<PickupProbe>();
  ItemWorld w;
  w.Item(testing::kBandage)->Diario = true;
  // No player in the scene: nothing happens.
  eng::GameObject* lonely = w.rt.Instantiate(w.Item(testing::kBandage)->gameObject(), {0, 0, 0}, glm::quat(1, 0, 0, 0));
  w.Step();
  EXPECT_EQ(lonely->GetComponent<ItemData>()->Player.Get(), nullptr);

  eng::GameObject* player = w.rt.CreateObject("Player One");
  player->tag = "Player";
  auto* body = player->AddComponent<PickupProbe>();
  w.rt.Instantiate(w.Item(testing::kBandage)->gameObject(), {0, 0, 0}, glm::quat(1, 0, 0, 0));
  w.Step();
  // Two flagged copies exist by now, the lonely one and this one, but just one hand-over is
  // expected.
  EXPECT_EQ(body->received, 1);
}

TEST(WorldCopy, AHandRestingInTheItemPicksItUp) {
  eng::RegisterPhysicsTypes();
  eng::RegisterType<PickupProbe>();
  ItemWorld w;
  eng::GameObject* copy = w.rt.Instantiate(w.Item(testing::kBandage)->gameObject(), {0, 1, 0}, glm::quat(1, 0, 0, 0));
  copy->AddComponent<eng::SphereCollider>()->IsTrigger = true;

  // The body sits in a car: the hand's character is the body above it, not the car at the top.
  eng::GameObject* car = w.rt.CreateObject("Car");
  car->AddComponent<PickupProbe>();
  eng::GameObject* body = w.rt.CreateObject("Body", &car->transform());
  // The car and the body both carry a probe; the CharacterSystem is what sets the body apart, so
  // the car's count of zero below means something.
  body->AddComponent<CharacterSystem>();
  auto* probe = body->AddComponent<PickupProbe>();
  eng::GameObject* hand = w.rt.CreateObject("Hand", &body->transform());
  hand->tag = "Mao";
  hand->transform().SetPosition({0, 1, 0.2f});
  hand->AddComponent<eng::SphereCollider>()->IsTrigger = true;
  hand->AddComponent<eng::Rigidbody>()->SetKinematic(true);  // a moving hand, not part of the scenery

  eng::GameObject* elbow = w.rt.CreateObject("Elbow", &body->transform());  // not a hand: ignored
  // As far from the item as the hand, 0.2 on the other side, with the same trigger and body; the
  // missing tag is the difference.
  elbow->transform().SetPosition({0, 1, -0.2f});
  elbow->AddComponent<eng::SphereCollider>()->IsTrigger = true;
  elbow->AddComponent<eng::Rigidbody>()->SetKinematic(true);

  w.Step(5);
  // At least one, because a resting hand may be reported again on later steps.
  EXPECT_GE(probe->received, 1);
  EXPECT_EQ(car->GetComponent<PickupProbe>()->received, 0);
  EXPECT_TRUE(w.rt.log().Contains("Entrou"));
  const int stays = probe->received;
  hand->transform().SetPosition({10, 1, 0});
  w.Step(5);
  // The margin of one allows for a last contact reported around the move.
  EXPECT_LE(probe->received, stays + 1) << "no pick-up once the hand has left";
}

TEST(WorldCopy, SetupDropAndInfoText) {
  ItemWorld w;
  eng::GameObject* copy = w.rt.Instantiate(w.Item(testing::kAmmo)->gameObject(), {0, 0, 0}, glm::quat(1, 0, 0, 0));
  auto* data = copy->GetComponent<ItemData>();
  // The tag comes first and the quantity second; swapping them would give a quantity of -1.
  data->SetupDrop(-1, 25);
  EXPECT_EQ(data->Quantity.Get(), 25);
  EXPECT_EQ(data->NumTag.Get(), -1);
  EXPECT_EQ(data->InfoText(), "Rifle Ammo x 25");
  data->GetInfo();  // no display in the registry: nothing to write to, and no harm done
  auto* hud = w.rt.CreateObject("HUD")->AddComponent<PlayerHUDCanvas>();
  // GetInfo finds its display through this registry entry, so creating the HUD object alone is not
  // enough.
  Quarnel(w.rt).Hud = hud;
  copy->transform().SetPosition({4, 0, 2});
  data->GetInfo();
  EXPECT_EQ(hud->InfoLine, "Rifle Ammo x 25");
  EXPECT_EQ(hud->InfoPosition, glm::vec3(4, 0, 2));
}

TEST(ItemCollectorRecord, ClearKeepsCountIndexAndActive) {
  ItemCollector slot;
  slot.Num = 7;
  slot.Index = 3;
  slot.Active = true;
  slot.InUse = true;
  slot.Shortcut = 2;
  slot.Clear();
  // Clear leaves the count at 7, so code that empties a slot must reset Num itself.
  EXPECT_EQ(slot.Num, 7);
  EXPECT_EQ(slot.Index, 3);
  EXPECT_TRUE(slot.Active);
  EXPECT_FALSE(slot.InUse);
  EXPECT_FALSE(slot.Item);
  // -1 is the cleared value for these; Shortcut shows the reset, going from 2 to -1.
  for (int v : {slot.NumTag, slot.Shortcut, slot.EquipIndex, slot.InventoryIndex, slot.ItemIndex}) EXPECT_EQ(v, -1);
}

}  // namespace
}  // namespace game
