#include <gtest/gtest.h>

#include "items/ContainerAccess.h"
#include "items/ItemSticker.h"
#include "items/tests/ItemWorld.h"

namespace game {
namespace {

using namespace game::testing;

std::string Contents(const CharacterInventory& inv) {
  std::string out;
  for (const Slot& s : inv.Items) {
    out += (s->Item ? s->Item->ItemID : std::string("?")) + "x" + std::to_string(s->Num) + "/" + std::to_string(s->NumTag) +
           "/" + std::to_string(s->Shortcut) + " ";
  }
  return out;
}

TEST(InventoryText, WrittenAndReadBack) {
  ItemWorld w;
  CharacterInventory& inv = *w.container;
  inv.Limited = false;
  EXPECT_EQ(inv.GetItemDataText(), "|||");
  inv.AddItemByItemDataNoLimit(w.Item(kRifle), 1, 30, 1);
  inv.AddItemByItemDataNoLimit(w.Item(kAmmo), 25, -1, 0);
  EXPECT_EQ(inv.GetItemDataText(), "QN2,QN0,|1,25,|30,-1,|1,0,");

  CharacterInventory& other = w.MakeSurvivor();
  w.Step();
  other.SetItemsFromText(inv.GetItemDataText());
  EXPECT_EQ(Contents(other), Contents(inv));
  EXPECT_EQ(other.Items[0]->EquipIndex, -1) << "reading never equips";
  other.SetItemsFromText("|||");
  EXPECT_TRUE(other.Items.empty());
}

TEST(InventoryText, PartialAndBadTexts) {
  ItemWorld w;
  CharacterInventory& inv = *w.container;
  inv.LimitedSlot = 1;  // reading ignores the slot limit
  struct Case {
    const char* text;
    bool replace;         // SetItemsFromText, else AddItemFromText
    const char* expected; // contents afterwards, starting from one bandage
  };
  const Case cases[] = {
      {"QN0,QN0,|5,7,|-1,-1,|0,1,", true, "QN0x12/-1/0 "},
      {"QN2,QN2,|5,7,|3,4,|0,1,", true, "QN2x1/3/0 QN2x1/4/1 "},
      {"QN0,|5,|-1,", true, "QN1x2/-1/-1 "},  // three parts: unchanged
      {"QN0,|5,|-1,", false, "QN1x2/-1/-1 QN0x5/-1/-1 "},
      {"QN0,|5,|-1,|4,", false, "QN1x2/-1/-1 QN0x5/-1/-1 "},
      {"QN0,QN3,|0,1,|-1,-1,|0,1,", true, "QN3x1/-1/1 "},  // a count of 0 is dropped
      {"QN77,QN1,|1,1,|-1,-1,|0,0,", true, "QN1x1/-1/0 "},
      {"garbage", true, "QN1x2/-1/-1 "},
      {"", false, "QN1x2/-1/-1 "},
      {"QN1,|99999999999,|-1,|0,", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    inv.RemoveAllItem();
    inv.AddItemByItemDataNoLimit(w.Item(kBandage), 2, -1, -1);
    if (c.replace) {
      inv.SetItemsFromText(c.text);
    } else {
      inv.AddItemFromText(c.text);
    }
    EXPECT_EQ(Contents(inv), c.expected);
  }
}

TEST(EquipmentText, PublishedByOneDeviceAndShownOnAnother) {
  ItemWorld a;
  CharacterInventory& owner = a.MakeSurvivor(true);  // rifle in hand, ammo, pistol
  a.Step();
  owner.AddItemByItemData(a.Item(kHelmet), 1, -1, -1);
  a.Step();
  const std::string text = owner.GenStickerTextData();
  // Points in order: head, hand, back, hip, view.
  EXPECT_EQ(text, "4,2,-1,-1,-1,") << "the rifle on the back is hidden while it is in the hand";

  ItemWorld b;
  CharacterInventory& copy = b.MakeSurvivor();
  b.Step();
  copy.onReceivedStickers(text);
  b.Step();
  EXPECT_TRUE(copy.IsReady);
  EXPECT_EQ(copy.itemStickers[0]->ItemIndex, kHelmet);
  EXPECT_EQ(copy.itemStickers[1]->ItemIndex, kRifle);
  EXPECT_EQ(copy.itemStickers[0]->transform().childCount(), 1);

  // Entries beyond the points, unknown positions and wrong kinds leave points as they are.
  copy.onReceivedStickers("-1,,999,3,x,7,8,");
  b.Step();
  EXPECT_EQ(copy.itemStickers[0]->ItemIndex, -1);        // cleared
  EXPECT_EQ(copy.itemStickers[1]->ItemIndex, kRifle);    // empty entry: unchanged
  EXPECT_EQ(copy.itemStickers[2]->ItemIndex, -1);        // 999 is not in the catalogue
  EXPECT_EQ(copy.itemStickers[3]->ItemIndex, kPistol);   // a pistol fits the hip
  EXPECT_EQ(copy.itemStickers[4]->ItemIndex, -1);        // "x" is not a number

  copy.onReceivedStickers("0,4,");  // ammunition has no equipment; a helmet does not go in the hand
  b.Step();
  EXPECT_EQ(copy.itemStickers[0]->ItemIndex, -1);
  EXPECT_EQ(copy.itemStickers[1]->ItemIndex, kRifle);
}

TEST(ContainerAccessRecord, OpenCloseAndReach) {
  ItemWorld w;
  CharacterInventory& player = w.MakeSurvivor();
  w.Step();
  ContainerAccess& access = ContainerAccess::Of(w.rt);
  EXPECT_FALSE(access.MayReach(0, *w.container, player));
  access.Open(0, *w.container);
  EXPECT_TRUE(access.MayReach(0, *w.container, player));
  EXPECT_FALSE(access.MayReach(1, *w.container, player)) << "another connection";
  player.transform().SetPosition({50, 0, 0});
  EXPECT_FALSE(access.MayReach(0, *w.container, player));
  player.transform().SetPosition({0, 0, 0});
  EXPECT_FALSE(access.MayReach(0, *w.container, player)) << "walking away closed it";
}

}  // namespace
}  // namespace game
