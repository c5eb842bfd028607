// The world in the window on a virtual display: the player holding the rifle seen in first person
// (the gun at the lower right, the crosshair in the middle) and the same body from behind the
// shoulder after the view key (the body, no hands). The pictures stay beside the test
// as world_first_person.png and world_third_person.png.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>


#include "app/tests/WorldWindowFixture.h"
#include "characters/AfterDeadHUD.h"
#include "characters/CharacterSystem.h"
#include "core/PanelsManager.h"
#include "items/GUICraftListLoader.h"
#include "items/Workbench.h"
#include "characters/FPSWeaponEquipment.h"
#include "characters/PlayerView.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/window/WindowModule.h"
#include "items/CharacterInventory.h"
#include "characters/FPSCamera.h"
#include "characters/FPSController.h"
#include "items/FPSItemPlacing.h"
#include "items/ItemData.h"
#include "items/ObjectPlacing.h"

namespace {

constexpr int kWidth = 640;  // the fixture's window

using app::testing::Picture;

bool NearWhite(int r, int g, int b) { return r > 200 && g > 200 && b > 200; }
bool GunDark(int r, int g, int b) { return r < 60 && g < 60 && b < 60; }
// The body's own colour, brighter than the grass it stands on.
bool BodyGreen(int r, int g, int b) { return g > 150 && g > r + 30 && g > b + 30; }

class WorldWindow : public app::testing::WorldWindowFixture {};

TEST_F(WorldWindow, FirstPersonWithTheRifleAndTheSameBodyFromBehind) {
  for (game::ItemData* item : rt().FindObjectsOfType<game::ItemData>()) {
    if (item->ItemName == "Rifle") body()->inventory->AddItemByItemData(item, 1, -1, -1);
  }
  Step(40);  // the hand slot eases into place
  ASSERT_NE(body()->inventory->FPSEquipment.Get(), nullptr);
  ASSERT_NE(body()->inventory->FPSEquipment->gameObject().GetComponent<game::FPSWeaponEquipment>(), nullptr);

  const Picture first = Shoot("world_first_person.png");
  ASSERT_EQ(first.w, kWidth);
  EXPECT_GT(first.Count(0.45f, 0.42f, 0.55f, 0.58f, NearWhite), 20) << "the crosshair in the middle";
  EXPECT_GT(first.Count(0.5f, 0.5f, 1.0f, 1.0f, GunDark), 400) << "the rifle at the lower right";

  auto* input = rt().GetModule<eng::Input>();
  input->KeyDown(eng::Key::V);
  Step(1);
  input->KeyUp(eng::Key::V);
  Step(30);
  ASSERT_TRUE(body()->gameObject().GetComponent<game::PlayerView>()->ThirdView);
  const Picture third = Shoot("world_third_person.png");
  ASSERT_EQ(third.w, kWidth);
  // Left of the middle, low down: grass in first person, the body() itself from behind the shoulder.
  EXPECT_GT(third.Count(0.3f, 0.5f, 0.5f, 1.0f, BodyGreen), first.Count(0.3f, 0.5f, 0.5f, 1.0f, BodyGreen) * 5 + 1000)
      << "the body() from behind the shoulder, not seen in first person";
  EXPECT_LT(third.Count(0.5f, 0.5f, 1.0f, 1.0f, GunDark), first.Count(0.5f, 0.5f, 1.0f, 1.0f, GunDark) / 2)
      << "the hands' rifle is gone from the lower right";
  
}

bool HealthRed(int r, int g, int b) { return r > 170 && g < 80 && b < 80; }
bool FoodOrange(int r, int g, int b) { return r > 190 && g > 110 && g < 180 && b < 80; }
bool WaterBlue(int r, int g, int b) { return b > 180 && r < 90 && g > 100 && g < 170; }
bool GoldYellow(int r, int g, int b) { return r > 200 && g > 160 && b < 90; }
bool DeathRed(int r, int g, int b) { return r > g + 25 && r > b + 25; }

// The status strip along the bottom left (health, food and water bars with their icons) with the
// gold top right, the workbench's crafting screen, and then the death screen over the world counting
// down to the respawn. The pictures stay beside the test as world_hud.png, world_crafting.png and
// world_death_screen.png.
TEST_F(WorldWindow, TheStatusStripTheCraftingScreenAndTheDeathScreenCountingDown) {
  Step(45);  // the gold display shows after the first second
  const Picture hud = Shoot("world_hud.png");
  ASSERT_EQ(hud.w, kWidth);
  // The three rows sit along the bottom of the screen, left to right.
  EXPECT_GT(hud.Count(0.0f, 0.8f, 0.33f, 1.0f, HealthRed), 150) << "the health row: icon and bar";
  EXPECT_GT(hud.Count(0.25f, 0.8f, 0.6f, 1.0f, FoodOrange), 150) << "the food row";
  EXPECT_GT(hud.Count(0.55f, 0.8f, 0.95f, 1.0f, WaterBlue), 150) << "the water row";
  EXPECT_GT(hud.Count(0.0f, 0.8f, 0.95f, 1.0f, NearWhite), 40) << "the values written over the bars";
  EXPECT_GT(hud.Count(0.7f, 0.0f, 1.0f, 0.2f, GoldYellow), 10) << "the gold top right";

  // At the workbench: the crafting screen in the middle, a recipe opened with its ingredients.
  eng::GameObject* bench = rt().Find("Workbench");
  ASSERT_NE(bench, nullptr);
  bench->GetComponent<game::Workbench>()->PickupLocal(eng::Ref<eng::GameObject>(&body()->gameObject()));
  // Standing at it, so it stays open.
  const glm::vec3 at = bench->transform().position();
  body()->transform().SetPosition(glm::vec3(at.x, body()->transform().position().y, at.z - 1.5f));
  Step(2);
  auto* list = rt().FindObjectOfType<game::GUICraftListLoader>();
  ASSERT_NE(list, nullptr) << "the crafting screen is open";
  for (game::ItemData* item : rt().FindObjectsOfType<game::ItemData>(true)) {
    if (item->ItemName == "Canned Food" || item->ItemName == "Water") body()->inventory->AddItemByItemData(item, 1, -1, -1);
  }
  list->SelectCraft(1, nullptr);  // the medkit
  Step(2);
  const Picture craft = Shoot("world_crafting.png");
  ASSERT_EQ(craft.w, kWidth);
  auto panelDark = [](int r, int g, int b) { return r < 70 && g < 80 && b < 70 && g >= r; };
  EXPECT_GT(craft.Count(0.35f, 0.2f, 0.65f, 0.8f, panelDark), int(0.3f * 0.6f * 0.3f * craft.w * craft.h * 0.5f))
      << "the screen's dark panel in the middle";
  EXPECT_GT(craft.Count(0.33f, 0.0f, 0.67f, 0.25f, NearWhite), 60) << "its title";
  EXPECT_GT(craft.Count(0.6f, 0.5f, 0.85f, 0.7f, [](int r, int g, int b) { return g > 180 && r < 100 && b < 100; }), 20)
      << "the ingredients held, in green";
  EXPECT_LT(craft.Count(0.47f, 0.45f, 0.53f, 0.55f, NearWhite), 5) << "no crosshair over the screen";
  list->gameObject().GetComponentInParent<game::PanelsManager>()->ClosePanelByName("Craft");
  Step(2);

  body()->ApplyDamage(255, {0, 0, 1}, -1, 0);
  Step(65);  // two seconds into the countdown
  auto* screen = rt().FindObjectOfType<game::AfterDeadHUD>();
  ASSERT_NE(screen, nullptr) << "the death screen is open";
  ASSERT_NE(screen->SpawnText.Get(), nullptr);
  EXPECT_EQ(screen->SpawnText->text, "respawn in 7 second");
  const Picture dead = Shoot("world_death_screen.png");
  ASSERT_EQ(dead.w, kWidth);
  const float middle = dead.Count(0.2f, 0.2f, 0.8f, 0.8f, DeathRed) / (0.36f * dead.w * dead.h);
  EXPECT_GT(middle, 0.6f) << "the red veil over the world";
  // The title and the countdown, white over the veil, above the middle of the screen.
  EXPECT_GT(dead.Count(0.3f, 0.2f, 0.7f, 0.4f, NearWhite), 80) << "\"You died\"";
  EXPECT_GT(dead.Count(0.3f, 0.4f, 0.7f, 0.5f, NearWhite), 60) << "the countdown";
  EXPECT_GT(dead.Count(0.2f, 0.65f, 0.8f, 0.8f, [](int r, int g, int b) { return r > 150 && g > 110 && b < 80; }), 2000)
      << "the revive offer's button";
}

// Timber: the placed wall's planks under the sun, far warmer than grass, road or the houses' walls.
bool Timber(int r, int g, int b) { return r > 110 && r > g + 20 && g > b + 45; }

TEST_F(WorldWindow, AWallPlacedInTheWorldStandsInFrontOfThePlayer) {
  // The walls lying by the start are picked up, and one goes into the hands.
  game::Slot walls;
  for (game::ItemData* item : rt().FindObjectsOfType<game::ItemData>()) {
    if (item->ItemName == "Wooden Wall" && !walls) walls = body()->inventory->AddItemByItemData(item, 2, -1, -1);
  }
  ASSERT_TRUE(walls);
  body()->inventory->ToggleUseEquipped(walls);
  Step(40);
  game::FPSItemEquipment* held = body()->inventory->FPSEquipment.Get();
  auto* tool = held ? held->gameObject().GetComponent<game::FPSItemPlacing>() : nullptr;
  ASSERT_NE(tool, nullptr);
  const Picture before = Shoot("world_before_wall.png");

  // Aimed at the ground four metres ahead, the trigger builds the wall there.
  const glm::vec3 feet = body()->transform().position();
  const glm::vec3 forward = glm::normalize(body()->transform().forward() * glm::vec3(1, 0, 1));
  const glm::vec3 spot = feet + forward * 4.0f;
  eng::GameObject* pointer = tool->fpsController->Camera()->RayPointer.Get();
  ASSERT_NE(pointer, nullptr);
  pointer->transform().SetForward(glm::normalize(spot - pointer->transform().position()));
  tool->Trigger();
  tool->OnTriggerRelease();
  Step(10);
  std::vector<game::ObjectPlacing*> placed = rt().FindObjectsOfType<game::ObjectPlacing>();
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_FALSE(placed.front()->ItemUID.Get().empty());
  EXPECT_LT(glm::length((placed.front()->transform().position() - spot) * glm::vec3(1, 0, 1)), 0.5f);
  EXPECT_EQ(body()->inventory->GetItemNumByIndex(walls->ItemIndex), 1);

  const Picture after = Shoot("world_placed_wall.png");
  ASSERT_EQ(after.w, kWidth);
  // The middle of the view: the wall's planks fill it, where before there was open ground and sky.
  const int timberBefore = before.Count(0.35f, 0.3f, 0.65f, 0.7f, Timber);
  const int timberAfter = after.Count(0.35f, 0.3f, 0.65f, 0.7f, Timber);
  EXPECT_GT(timberAfter, timberBefore + 4000) << timberBefore << " timber pixels before, " << timberAfter << " after";
  EXPECT_GT(after.Count(0.45f, 0.42f, 0.55f, 0.58f, NearWhite), 20) << "the crosshair over the wall";
}

}  // namespace
