// The world's boxes in the window on a virtual display: a treasure box and a storage box seen by the
// player standing in front of each. The pictures stay beside the test as world_treasure_box.png and
// world_storage_box.png.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>


#include "app/tests/WorldWindowFixture.h"
#include "characters/CharacterSystem.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/window/WindowModule.h"

namespace {

constexpr int kWidth = 640;  // the fixture's window

using app::testing::Picture;

// The treasure box's gold, lit or in shade.
bool BoxGold(int r, int g, int b) { return r > 110 && g > 80 && b < 70 && r > g && g > b + 30; }
// The storage box's slate blue: blue above red and green, darker than the sky.
bool SlateBlue(int r, int g, int b) { return b > r + 25 && b > g + 12 && b < 190; }

class WorldItemsWindow : public app::testing::WorldWindowFixture {};

TEST_F(WorldItemsWindow, ATreasureBoxAndAStorageBoxStandInTheWorld) {
  auto shootFrom = [&](const std::string& box, const std::string& path) {
    const eng::GameObject* target = rt().Find(box);
    EXPECT_NE(target, nullptr) << box;
    if (!target) return Picture{};
    const glm::vec3 at = target->transform().position();
    body()->transform().SetPosition(glm::vec3(at.x, 0.0f, at.z - 3.0f));  // facing the box
    Step(10);
    return Shoot(path);
  };
  const Picture treasure = shootFrom("Treasure Box 2", "world_treasure_box.png");
  ASSERT_EQ(treasure.w, kWidth);
  // Above the status strip along the bottom, whose food row is orange too.
  EXPECT_GT(treasure.Count(0.35f, 0.45f, 0.65f, 0.8f, BoxGold), 1500) << "the gold box ahead, low in the middle";
  const Picture storage = shootFrom("Storage Box 2", "world_storage_box.png");
  ASSERT_EQ(storage.w, kWidth);
  EXPECT_GT(storage.Count(0.3f, 0.45f, 0.7f, 1.0f, SlateBlue), 1500) << "the storage box ahead";
  EXPECT_LT(storage.Count(0.35f, 0.45f, 0.65f, 0.8f, BoxGold), treasure.Count(0.35f, 0.45f, 0.65f, 0.8f, BoxGold) / 4);
}

}  // namespace
