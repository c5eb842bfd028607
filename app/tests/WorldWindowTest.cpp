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
#include "items/ItemData.h"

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

}  // namespace
