// A zombie close up in the world, as a player meets one: its face and reaching arms fill the middle
// of the view under its red health bar. The picture stays beside the test as
// world_zombie_close_up.png.
#include <glm/gtc/quaternion.hpp>

#include "app/tests/WorldWindowFixture.h"
#include "characters/HumanCharacter.h"

namespace {

using app::testing::Picture;

class CloseUpWindow : public app::testing::WorldWindowFixture {};

// The zombie's grey-green skin, lit or in shade; grass and leaves are a purer green (less red and
// blue for their green).
bool ZombieSkin(int r, int g, int b) { return g > r + 8 && g > b + 8 && r * 10 > g * 7 && b * 100 > g * 58; }
bool BarRed(int r, int g, int b) { return r > 150 && g < 80 && b < 80; }

TEST_F(CloseUpWindow, AZombieCloseUpShowsItsFaceArmsAndHealthBar) {
  // The nearest of the world's zombies steps up to the player, face to face.
  game::HumanCharacter* zombie = nullptr;
  for (game::HumanCharacter* h : rt().FindObjectsOfType<game::HumanCharacter>()) {
    if (h->gameObject().name.find("Zombie") != std::string::npos) zombie = h;
  }
  ASSERT_NE(zombie, nullptr) << "the world has zombies";
  const glm::vec3 at = body()->transform().position();
  const glm::quat facing = body()->transform().rotation();
  const glm::vec3 ahead = facing * glm::vec3(0, 0, 1);
  zombie->transform().SetPosition(at + glm::normalize(glm::vec3(ahead.x, 0, ahead.z)) * 2.2f);
  zombie->transform().SetRotation(facing * glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0)));
  Step(1);
  const Picture shot = Shoot("world_zombie_close_up.png");
  ASSERT_EQ(shot.w, 640);
  EXPECT_GT(shot.Count(0.3f, 0.0f, 0.7f, 0.6f, ZombieSkin), 2000) << "its face and arms in the middle";
  EXPECT_GT(shot.Count(0.25f, 0.0f, 0.75f, 0.4f, BarRed), 200) << "the red health bar over its head";
}

}  // namespace
