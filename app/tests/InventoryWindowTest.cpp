// The inventory screen in the world on a virtual display: E opens the player's grid, a storage box's
// grid opens beside it, and the pointer resting on the rifle's cell shows its details tooltip. The
// picture stays beside the test as world_inventory_tooltip.png.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>


#include "app/tests/WorldWindowFixture.h"
#include "characters/CharacterSystem.h"
#include "characters/MouseLock.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Gui.h"
#include "engine/ui/RectTransform.h"
#include "engine/window/WindowModule.h"
#include "characters/FPSItemEquipment.h"
#include "characters/PlayerView.h"
#include "items/CharacterInventory.h"
#include "items/DetectarObjetos_Tesk.h"
#include "items/ItemEquipment.h"
#include "items/ItemSticker.h"
#include "items/GUIItemLoader.h"
#include "items/InventoryScreen.h"
#include "items/InventoryTooltips.h"
#include "items/ItemData.h"

namespace {

constexpr int kWidth = 640;  // the fixture's window

using app::testing::Picture;

// The tooltip's near-black panel, its yellow header, and the blue-grey cells of the grids.
bool TooltipDark(int r, int g, int b) { return r < 24 && g < 28 && b < 34; }
bool HeaderYellow(int r, int g, int b) { return r > 180 && g > 140 && b < 110; }
bool CellBlue(int r, int g, int b) { return std::abs(r - 0x3B) < 14 && std::abs(g - 0x4A) < 14 && std::abs(b - 0x55) < 14; }

eng::ui::Rect RectOf(eng::GameObject& obj) { return obj.GetComponent<eng::ui::RectTransform>()->ScreenRect(); }

class InventoryWindow : public app::testing::WorldWindowFixture {};

TEST_F(InventoryWindow, TheScreenWithABoxOpenAndTheRiflesTooltip) {
  game::ItemData* rifle = nullptr;
  game::ItemData* food = nullptr;
  for (game::ItemData* item : rt().FindObjectsOfType<game::ItemData>()) {
    if (item->ItemName == "Rifle") rifle = item;
    if (item->ItemName == "Canned Food") food = item;
  }
  ASSERT_NE(rifle, nullptr);
  ASSERT_NE(food, nullptr);
  body()->inventory->AddItemByItemData(rifle, 1, -1, -1);

  // A storage box: an object with a plain inventory, opened as the container the player reached.
  eng::GameObject* boxObject = rt().CreateObject("Storage Box");
  auto* box = boxObject->AddComponent<game::CharacterInventory>();
  box->AddItemByItemDataNoLimit(food, 4, -1, -1);
  body()->inventory->PeerTrade = box;
  box->PeerTrade = body()->inventory;

  auto* input = rt().GetModule<eng::Input>();
  input->KeyDown(eng::Key::E);
  Step(1);
  input->KeyUp(eng::Key::E);
  Step(2);
  game::InventoryScreen* screen = game::InventoryScreen::Of(rt());
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(screen->Opened()) << "E opens the inventory in the world";
  screen->OpenSecondInventory(box, "Stock");
  Step(3);

  // The rifle's cell in the player's grid, and the box's food in the other grid.
  eng::GameObject* rifleCell = nullptr;
  eng::GameObject* foodCell = nullptr;
  for (auto* cell : rt().FindObjectsOfType<game::GUIItemCollector>()) {
    if (!cell->Item || !cell->Item->Item) continue;
    if (cell->Type == "Inventory" && cell->Item->Item->ItemName == "Rifle" && cell->gameObject().GetComponent<game::TooltipTrigger>()) {
      rifleCell = &cell->gameObject();
    }
    if (cell->Type == "Stock" && cell->Item->Item->ItemName == "Canned Food") foodCell = &cell->gameObject();
  }
  ASSERT_NE(rifleCell, nullptr);
  ASSERT_NE(foodCell, nullptr) << "the box's grid shows what it holds";
  auto* rifleIcon = rifleCell->GetComponent<game::GUIItemCollector>()->Icon.Get();
  ASSERT_NE(rifleIcon, nullptr);
  EXPECT_TRUE(rifleIcon->enabled()) << "the cell shows the item's picture";
  EXPECT_EQ(rifleIcon->sprite.path, rifle->ImageSprite.path);
  rt().GetModule<eng::ui::Gui>()->PointerMove(RectOf(*rifleCell).center());
  Step(12);  // past the hover delay
  auto* details = rt().FindObjectOfType<game::TooltipDetails>();
  ASSERT_TRUE(details && details->Shown());
  EXPECT_EQ(details->Header->text, "Rifle");

  const Picture pic = Shoot("world_inventory_tooltip.png");
  ASSERT_EQ(pic.w, kWidth);
  const eng::ui::Rect tip = RectOf(*details->Panel);
  const int tx = int(tip.x), ty = int(tip.y), tw = int(tip.width), th = int(tip.height);
  EXPECT_GT(pic.CountPixels(tx, ty, tx + tw, ty + th, TooltipDark), tw * th / 3) << "the tooltip's panel below the pointer";
  EXPECT_GT(pic.CountPixels(tx, ty, tx + tw, ty + th / 3, HeaderYellow), 15) << "its header, the item's name";
  const eng::ui::Rect own = RectOf(*rifleCell), other = RectOf(*foodCell);
  EXPECT_GT(pic.CountPixels(int(other.x), int(other.y), int(other.xMax()), int(other.yMax()), CellBlue),
            int(other.width * other.height) / 4)
      << "the box's cell in the right-hand grid";
  EXPECT_LT(own.x, kWidth / 2) << "the player's grid on the left";
  EXPECT_GT(other.x, kWidth / 2) << "the box's grid on the right";

  // A click on the open screen is the screen's: it does not take the pointer back for looking.
  input->MouseButton(0, true);
  Step(1);
  input->MouseButton(0, false);
  Step(2);
  EXPECT_FALSE(game::MouseLock::MouseLocked(rt()));
  EXPECT_TRUE(screen->Opened());
  
}

}  // namespace
