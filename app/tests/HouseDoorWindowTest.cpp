// A house's door in the world on a virtual display: closed, its dark boards fill the doorway; opened
// with F, the room behind it shows through. The pictures stay beside the test as
// world_house_door_closed.png and world_house_door_open.png.
#include <gtest/gtest.h>

#include "app/tests/WorldWindowFixture.h"
#include "characters/CharacterSystem.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "items/DoorFrame.h"

namespace {

using app::testing::Picture;

// The door's dark brown boards (the walls are a far lighter beige).
bool Boards(int r, int g, int b) { return r < 120 && r > g + 12 && g > b + 10; }

class HouseDoorWindow : public app::testing::WorldWindowFixture {};

TEST_F(HouseDoorWindow, TheClosedDoorFillsTheDoorwayAndFOpensIt) {
  eng::GameObject* house = rt().Find("House 5");
  ASSERT_NE(house, nullptr);
  auto* door = house->GetComponent<game::DoorFrame>();
  ASSERT_NE(door, nullptr);
  const glm::vec3 leaf = rt().Find("House 5/Door Hinge/Door")->transform().position();
  body()->transform().SetPosition(glm::vec3(leaf.x, body()->transform().position().y, leaf.z - 2.5f));
  Step(10);
  const Picture closed = Shoot("world_house_door_closed.png");
  Press(eng::Key::F);
  Step(10);
  ASSERT_TRUE(door->IsOpen.Get()) << "F opened the door";
  const Picture open = Shoot("world_house_door_open.png");
  // Above the crosshair, inside the doorway.
  const int area = int(0.2f * closed.w) * int(0.15f * closed.h);
  EXPECT_GT(closed.Count(0.4f, 0.3f, 0.6f, 0.45f, Boards), area * 3 / 4) << "the boards fill the doorway";
  EXPECT_LT(open.Count(0.4f, 0.3f, 0.6f, 0.45f, Boards), area / 4) << "the open doorway shows the room";
}

}  // namespace
