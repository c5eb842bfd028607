/*
 * Drives an inventory through adding, removing, querying, dropping and rearranging items, in a new
 * ItemWorld per test. The add calls return slot handles, which the tests keep and compare with
 * what Items, the hands (collectorAttachedTemp and previousPrimaryItem) and the attachment points
 * refer to afterwards. Bookkeeping is tested on the scene's storage box, while equipping and hands
 * need a survivor body, which gets a frame to start before items are added. Dropped objects and
 * the first-person view are checked after further frames.
 */
#include <climits>

#include <gtest/gtest.h>

#include "characters/FPSItemEquipment.h"
#include "items/DetectarObjetos_Tesk.h"
#include "items/ItemEquipment.h"
#include "items/ItemSticker.h"
#include "items/tests/ItemWorld.h"

namespace game {
namespace {

using namespace game::testing;

// Sums quantities rather than objects, so one dropped stack of 5 counts as 5. Tagged objects
// without ItemData are passed over, and an unknown identifier gives 0.
int CountItemsInWorld(eng::Runtime& rt, const std::string& itemId) {
  int n = 0;
  for (eng::GameObject* obj : rt.FindGameObjectsWithTag("Item")) {
    if (auto* d = obj->GetComponent<ItemData>(); d && d->ItemID == itemId) n += d->Quantity.Get();
  }
  return n;
}

TEST(InventoryAdd, StackingAndNonStackables) {
  ItemWorld w;
  CharacterInventory& inv = *w.container;
  inv.Limited = false;
  Slot a = inv.AddItemByItemData(w.Item(kAmmo), 5, -1, -1);
  Slot b = inv.AddItemByItemData(w.Item(kAmmo), 5, -1, 3);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->Num, 10);
  EXPECT_EQ(a->Shortcut, -1) << "a growing stack keeps its own numbers";
  EXPECT_EQ(a->ItemIndex, kAmmo);

  // Rifles do not stack: asking for 5 and then for 2 gives two slots holding 1 each, and the
  // second keeps its own tag of 12.
  Slot r1 = inv.AddItemByItemData(w.Item(kRifle), 5, 30, -1);
  Slot r2 = inv.AddItemByIndex(kRifle, 2, 12);
  ASSERT_TRUE(r1 && r2);
  EXPECT_NE(r1, r2);
  EXPECT_EQ(r1->Num, 1);
  EXPECT_EQ(r2->Num, 1);
  EXPECT_EQ(r2->NumTag, 12);
  EXPECT_EQ(inv.Items.size(), 3u);
  EXPECT_EQ(inv.GetItemNum(w.Item(kRifle)), 1) << "the first slot only, not a sum";

  // A stack near the integer limit stops there instead of wrapping round to a negative count.
  a->Num = INT_MAX - 3;
  // The stack has room for 3 more, so adding 10 fills it to INT_MAX, and the call still returns
  // the slot as a success.
  EXPECT_EQ(inv.AddItemByItemData(w.Item(kAmmo), 10, -1, -1), a);
  EXPECT_EQ(a->Num, INT_MAX);
}

// A refused add returns null and leaves Items empty, yet raises UpdateCount by exactly one,
// whichever entry point was used. A changed count therefore does not prove that the contents
// changed.
TEST(InventoryAdd, RefusedAddsStillCountAsChanges) {
  ItemWorld w;
  CharacterInventory& inv = *w.container;
  struct Case {
    const char* name;
    std::function<Slot()> add;
  };
  const Case cases[] = {
      {"count 0", [&] { return inv.AddItemByItemData(w.Item(kAmmo), 0, -1, -1); }},
      {"negative count", [&] { return inv.AddItemByItemDataNoLimit(w.Item(kAmmo), -4, -1, -1); }},
      {"no item", [&] { return inv.AddItemByItemData(nullptr, 3, -1, -1); }},
      {"position outside the catalogue", [&] { return inv.AddItemByIndex(99, 1, -1); }},
      {"negative position", [&] { return inv.AddItemByIndex(-1, 1, -1); }},
      {"empty slot", [&] { return inv.AddItemByCollector(Slot()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read again for every case, because the count keeps growing on the shared inventory.
    int before = inv.UpdateCount;
    EXPECT_EQ(c.add(), nullptr);
    EXPECT_EQ(inv.UpdateCount.Get(), before + 1);
  }
  EXPECT_TRUE(inv.Items.empty());
}

TEST(InventoryAdd, SlotLimitRaisesInventoryFull) {
  ItemWorld w;
  CharacterInventory& inv = *w.container;
  auto* detector = inv.gameObject().AddComponent<DetectarObjetos_Tesk>();
  inv.FPSITENS = detector;
  // Limited is left as the scene loaded it, so this test depends on the storage box being a
  // limited container.
  inv.LimitedSlot = 2;
  ASSERT_TRUE(inv.AddItemByItemData(w.Item(kAmmo), 1, -1, -1));
  ASSERT_TRUE(inv.AddItemByItemData(w.Item(kBandage), 1, -1, -1));
  EXPECT_FALSE(detector->Inventaryfull);
  // AddItemTest is more than a query: a refusal also sets Inventaryfull on the detector. The flag
  // is cleared afterwards so that the real add has to raise it by itself.
  EXPECT_FALSE(inv.AddItemTest(w.Item(kRifle), 1));
  EXPECT_TRUE(detector->Inventaryfull);
  detector->Inventaryfull = false;
  EXPECT_EQ(inv.AddItemByItemData(w.Item(kRifle), 1, -1, -1), nullptr);
  EXPECT_TRUE(detector->Inventaryfull);
  EXPECT_TRUE(inv.AddItemTest(w.Item(kAmmo), 4)) << "more of an existing stack always fits";
  EXPECT_EQ(inv.AddItemByItemData(w.Item(kAmmo), 4, -1, -1)->Num, 5);
  // Two of two slots are taken, so there is no room for a new one, even though the ammunition
  // stack could still grow.
  EXPECT_FALSE(inv.TesteInventory());
  // The no-limit add ignores the limit.
  EXPECT_NE(inv.AddItemByItemDataNoLimit(w.Item(kRifle), 1, -1, -1), nullptr);
  EXPECT_EQ(inv.UsedSlots(), 3);
}

TEST(InventoryRemove, ShortfallsAndEmptySlots) {
  ItemWorld w;
  CharacterInventory& inv = *w.container;
  inv.Limited = false;
  Slot first = inv.AddItemByItemData(w.Item(kRifle), 1, -1, -1);
  Slot second = inv.AddItemByItemData(w.Item(kRifle), 1, -1, -1);
  // The two rifles sit in separate slots of 1. A request for 2 empties the first slot and returns
  // true, so the result does not tell a caller that the full count was removed.
  EXPECT_TRUE(inv.RemoveItem(w.Item(kRifle), 2)) << "removing more than a slot holds still succeeds";
  ASSERT_EQ(inv.Items.size(), 1u);
  EXPECT_EQ(inv.Items[0], second) << "the shortfall is not taken from the next slot";

  Slot ammo = inv.AddItemByItemData(w.Item(kAmmo), 10, -1, -1);
  EXPECT_TRUE(inv.RemoveItemByIndex(kAmmo, 3));
  EXPECT_EQ(ammo->Num, 7);
  // Three refusals: a position outside the catalogue, a slot index beyond the two slots present,
  // and a count of 0.
  EXPECT_FALSE(inv.RemoveItemByIndex(99, 1));
  EXPECT_FALSE(inv.RemoveItemByCollectorIndex(7, 1));
  EXPECT_FALSE(inv.RemoveItem(w.Item(kAmmo), 0));

  // A slot left at count 0 (a screen emptied it) is reported and not removed.
  ammo->Num = 0;
  EXPECT_FALSE(inv.RemoveItem(w.Item(kAmmo), 1));
  EXPECT_TRUE(w.rt.log().Contains("Rifle Ammo Is no more"));
  EXPECT_FALSE(inv.RemoveItemByIndex(kAmmo, 1));
  EXPECT_EQ(w.rt.log().Count("Rifle Ammo Is no more"), 1u) << "the by-position removal stays silent";

  inv.RemoveAllItem();
  EXPECT_TRUE(inv.Items.empty());
}

TEST(InventoryQuery, ShortcutsAndLookUps) {
  ItemWorld w;
  CharacterInventory& inv = *w.container;
  inv.Limited = false;
  Slot a = inv.AddItemByItemData(w.Item(kAmmo), 4, -1, -1);
  Slot b = inv.AddItemByItemData(w.Item(kBandage), 2, -1, 3);
  // A shortcut belongs to one slot at a time: giving 3 to the ammunition takes it from the
  // bandages, which fall back to -1.
  inv.DeleteShortcut(a, 3);
  EXPECT_EQ(a->Shortcut, 3);
  EXPECT_EQ(b->Shortcut, -1);
  EXPECT_EQ(inv.GetItemCollectorByShortCutIndex(3), a);
  // With no second slot to trade with, the first one simply loses its shortcut.
  inv.SwarpShortcut(a, nullptr);
  EXPECT_EQ(a->Shortcut, -1);
  EXPECT_EQ(inv.GetItemCollectorByItemIndex(kBandage), b);
  EXPECT_EQ(inv.GetLatestItemCollector(), b);
  EXPECT_TRUE(inv.CheckItem(w.Item(kAmmo), 4));
  // The check asks for at least the given count: 4 held satisfies 4 but not 5. A count of 0 is
  // refused even though the item is present.
  EXPECT_FALSE(inv.CheckItem(w.Item(kAmmo), 5));
  EXPECT_FALSE(inv.CheckItemByIndex(kAmmo, 0));
  EXPECT_EQ(inv.GetItemNumByIndex(kBandage), 2);
  EXPECT_EQ(inv.GetItemNumByIndex(-5), 0);
  w.Step();
  EXPECT_EQ(a->InventoryIndex, 0);
  EXPECT_EQ(b->InventoryIndex, 1);
}

TEST(InventoryStarter, ShortcutsInOrderAndTheFirstWeaponInHand) {
  ItemWorld w;
  CharacterInventory& inv = w.MakeSurvivor(true);  // starter items: ammo, rifle (auto-equip), pistol
  w.Step();
  ASSERT_EQ(inv.Items.size(), 3u);
  // Starter items take shortcuts 0, 1 and 2 in list order, whether or not they can be equipped.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(inv.Items[i]->Shortcut, i);
  Slot rifle = inv.Items[1];
  Slot pistol = inv.Items[2];
  EXPECT_NE(rifle->EquipIndex, -1);
  EXPECT_TRUE(rifle->InUse);
  EXPECT_EQ(pistol->EquipIndex, -1) << "the scan ends at the first weapon";
  EXPECT_FALSE(pistol->InUse);
  ASSERT_TRUE(inv.FPSEquipment);
  EXPECT_EQ(inv.FPSEquipment->ItemID, "QN2");
  EXPECT_EQ(inv.collectorAttachedTemp, rifle);
  EXPECT_TRUE(inv.IsReady);
}

TEST(InventoryDrop, OnlyWhatLeftTheInventoryAppears) {
  ItemWorld w;
  CharacterInventory& inv = *w.container;
  inv.Limited = false;
  inv.AddItemByItemData(w.Item(kAmmo), 1, -1, -1);
  // Asking for 100 when 1 is held puts 1 into the world: the dropped quantity follows what was
  // removed, not what was requested.
  EXPECT_TRUE(inv.DropItem(w.Item(kAmmo), 100, -1));
  w.Step();
  EXPECT_EQ(CountItemsInWorld(w.rt, "QN0"), 1);
  EXPECT_FALSE(inv.DropItem(w.Item(kAmmo), 1, -1)) << "a failed removal drops nothing";
  Slot rifle = inv.AddItemByItemData(w.Item(kRifle), 1, 17, -1);
  EXPECT_TRUE(inv.DropItemByCollector(rifle, 1));
  w.Step();
  EXPECT_EQ(CountItemsInWorld(w.rt, "QN2"), 1);
  // The drop command takes an identifier directly, without a slot. One that is not in the
  // catalogue creates nothing.
  inv.CmdDropitem("QN404", -1, 3, {0, 0, 0}, glm::quat(1, 0, 0, 0));
  w.Step();
  EXPECT_EQ(CountItemsInWorld(w.rt, "QN404"), 0);
}

TEST(InventoryMoves, PutAndSwapKeepSlotsConsistent) {
  ItemWorld w;
  CharacterInventory& inv = w.MakeSurvivor();
  w.Step();
  inv.Limited = false;
  Slot ammo = inv.AddItemByItemData(w.Item(kAmmo), 5, -1, 0);
  Slot helmet = inv.AddItemByItemData(w.Item(kHelmet), 1, -1, 1);  // auto-equips on the head
  ASSERT_NE(helmet->EquipIndex, -1);
  // Saved now because the put resets EquipIndex to -1, and the point is still needed to check that
  // it was cleared.
  const int headPoint = helmet->EquipIndex;

  // Putting a bandage over the equipped helmet takes the helmet off and renumbers the slot.
  inv.putCollector("QN1", 1, 3, -1);
  EXPECT_EQ(helmet->Item.Get(), w.Item(kBandage));
  EXPECT_EQ(helmet->ItemIndex, kBandage);
  EXPECT_EQ(helmet->EquipIndex, -1);
  EXPECT_EQ(inv.itemStickers[headPoint]->ItemIndex, -1);
  EXPECT_EQ(helmet->Shortcut, -1);

  ammo->InUse = true;
  // A swap exchanges contents while the handles stay in place, so from here `ammo` names the slot
  // with the bandages and `helmet` the one with the ammunition.
  inv.SwarpCollector(ammo, helmet);
  EXPECT_EQ(ammo->Item.Get(), w.Item(kBandage));
  EXPECT_EQ(helmet->Item.Get(), w.Item(kAmmo));
  EXPECT_FALSE(ammo->InUse);
  EXPECT_TRUE(helmet->InUse) << "being in the hands moves with the contents";
}

TEST(InventoryMoves, ASlotThatLeavesIsForgottenByTheHands) {
  ItemWorld w;
  CharacterInventory& inv = w.MakeSurvivor();
  w.Step();
  Slot rifle = inv.AddItemByItemData(w.Item(kRifle), 1, 30, -1);  // auto-equips and goes to the hands
  ASSERT_EQ(inv.collectorAttachedTemp, rifle);
  ASSERT_EQ(inv.previousPrimaryItem, rifle);
  // Both hand references must be cleared with the removal, or they would go on naming a slot that
  // is no longer in Items.
  EXPECT_TRUE(inv.RemoveItemByCollector(rifle, 1));
  EXPECT_EQ(inv.collectorAttachedTemp, nullptr);
  EXPECT_EQ(inv.previousPrimaryItem, nullptr);
  w.Step(2);
  // Empty hands show the default hand.
  ASSERT_TRUE(inv.FPSObject);
  EXPECT_EQ(inv.FPSObject->transform().childCount(), 1);
  // Compares the start of the name, so anything appended to it does not matter.
  EXPECT_EQ(inv.FPSObject->transform().GetChild(0)->gameObject().name.rfind("Hands", 0), 0u);
}

TEST(InventoryMoves, APutOverTheHeldSlotTakesItOutOfTheHands) {
  ItemWorld w;
  CharacterInventory& inv = w.MakeSurvivor();
  w.Step();
  Slot rifle = inv.AddItemByItemData(w.Item(kRifle), 1, 30, -1);  // auto-equips and goes to the hands
  ASSERT_TRUE(rifle->InUse);
  ASSERT_EQ(inv.collectorAttachedTemp, rifle);
  // Unlike a removal, the slot stays in Items with new contents. The hand references must be
  // dropped even though the slot they name still exists.
  inv.putCollector("QN1", 0, 3, -1);
  EXPECT_EQ(rifle->Item.Get(), w.Item(kBandage));
  EXPECT_FALSE(rifle->InUse) << "the bandages are not what the hands hold";
  EXPECT_EQ(inv.collectorAttachedTemp, nullptr);
  EXPECT_EQ(inv.previousPrimaryItem, nullptr) << "going back to the rifle must not bring up bandages";
}

TEST(InventoryMoves, TheHandsFollowTheHeldItemThroughASwap) {
  ItemWorld w;
  CharacterInventory& inv = w.MakeSurvivor();
  w.Step();
  Slot rifle = inv.AddItemByItemData(w.Item(kRifle), 1, 30, -1);  // auto-equips and goes to the hands
  Slot ammo = inv.AddItemByItemData(w.Item(kAmmo), 5, -1, -1);
  // Both hand references have to move along with the rifle. Left on the old slot, they would name
  // the ammunition now lying there.
  inv.SwarpCollector(rifle, ammo);
  ASSERT_EQ(ammo->Item.Get(), w.Item(kRifle));
  EXPECT_EQ(inv.collectorAttachedTemp, ammo) << "the hands hold the slot the rifle moved to";
  EXPECT_EQ(inv.previousPrimaryItem, ammo);

  // Dropping the rifle from its new slot empties the hands.
  EXPECT_TRUE(inv.RemoveItemByCollector(ammo, 1));
  EXPECT_EQ(inv.collectorAttachedTemp, nullptr);
  w.Step(2);
  // The body and the first-person view hold separate models, so both are checked: the body's hand
  // must be empty and the view back to the default hand.
  for (const auto& point : inv.itemStickers) {
    if (point->equipType != EquipType::PrimaryUse) continue;
    EXPECT_EQ(point->transform().childCount(), 0) << "no rifle left on the body's hand";
  }
  ASSERT_EQ(inv.FPSObject->transform().childCount(), 1);
  EXPECT_EQ(inv.FPSObject->transform().GetChild(0)->gameObject().name.rfind("Hands", 0), 0u);
}

TEST(InventoryDrop, UniqueItemsBeyondTheirPoints) {
  ItemWorld w;
  CharacterInventory& inv = w.MakeSurvivor();
  w.Step();
  inv.Limited = false;
  Slot worn = inv.AddItemByItemData(w.Item(kHelmet), 1, -1, -1);  // equipped on the only head point
  // The head point is already taken, so the second helmet stays unequipped in the inventory.
  Slot spare = inv.AddItemByItemDataNoLimit(w.Item(kHelmet), 1, -1, -1);
  ASSERT_NE(worn->EquipIndex, -1);
  ASSERT_EQ(spare->EquipIndex, -1);
  // An unequipped copy goes first: this call drops the spare and keeps the worn helmet, and the
  // next one takes the worn helmet. The log text tells the two paths apart.
  EXPECT_TRUE(inv.DropItemBySameEquipType(w.Item(kHelmet)));
  EXPECT_TRUE(w.rt.log().Contains("Drop from inventoryHelmet"));
  ASSERT_EQ(inv.Items.size(), 1u);
  EXPECT_EQ(inv.Items[0], worn);
  EXPECT_TRUE(inv.DropItemBySameEquipType(w.Item(kHelmet)));
  EXPECT_TRUE(w.rt.log().Contains("Drop from slotHelmet"));
  EXPECT_FALSE(inv.DropItemBySameEquipType(w.Item(kAmmo)));
  w.Step();
  EXPECT_EQ(CountItemsInWorld(w.rt, "QN4"), 2) << "both helmets now lie in the world";
}

}  // namespace
}  // namespace game
