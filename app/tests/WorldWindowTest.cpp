// The world in the window on a virtual display: the player holding the rifle seen in first person
// (the gun at the lower right, the crosshair in the middle) and the same body from behind the
// shoulder after the view key (the body, no hands). The pictures stay beside the test
// as world_first_person.png and world_third_person.png.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>


#include "app/tests/WorldWindowFixture.h"
#include "characters/CharacterSystem.h"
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
