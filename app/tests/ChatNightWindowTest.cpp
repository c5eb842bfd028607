// The world in the window on a virtual display: chat lines over the world (the sender's name in
// yellow, the text in white, the line under them while typing) and the same world at night (a dark
// sky, a dark field, the cooking fire glowing and lighting the ground round it). The pictures stay
// beside the test as world_no_chat.png, world_chat.png, world_day.png, world_night.png,
// world_night_fire.png and world_night_fire_unlit.png.
#include <gtest/gtest.h>

#include <string>

#include <glm/gtc/quaternion.hpp>

#include "app/tests/WorldWindowFixture.h"
#include "core/Quarnel.h"
#include "engine/render/PointLight.h"
#include "engine/ui/Gui.h"
#include "network/ChatLog.h"
#include "network/DayNightCycle.h"
#include "network/NetworkSyncObject.h"

namespace {

constexpr int kWidth = 640;

bool Yellow(int r, int g, int b) { return r > 200 && g > 200 && b < 90; }
bool NearWhite(int r, int g, int b) { return r > 215 && g > 215 && b > 215; }

using app::testing::Picture;

class WorldInWindow : public app::testing::WorldWindowFixture {};

TEST_F(WorldInWindow, ChatLinesOverTheWorld) {
  game::NetworkSyncObject* shared = game::NetworkObject(rt());
  ASSERT_NE(shared, nullptr);
  game::ChatLog* chat = shared->chatLog.Get();
  ASSERT_NE(chat, nullptr);
  const Picture before = Shoot("world_no_chat.png");
  for (const char* text : {"Anyone near the road?", "<color=yellow>Zombies</color> by the <b>barn</b>"}) {
    Press(eng::Key::Return);
    rt().GetModule<eng::ui::Gui>()->TypeText(text);
    Step(1);
    Press(eng::Key::Return);
  }
  Step(2);
  const std::string name = body()->UserName.Get();
  ASSERT_EQ(chat->Log, "\n<color=yellow>" + name + " : </color>Anyone near the road?\n<color=yellow>" + name +
                           " : </color>Zombies by the barn");
  Press(eng::Key::Return);
  rt().GetModule<eng::ui::Gui>()->TypeText("on my way");
  Step(2);
  const Picture shot = Shoot("world_chat.png");
  ASSERT_EQ(shot.w, kWidth);
  // The log's last lines end at y 210 of the window's 360, from x 10; the input line is under them.
  const int yellow = shot.Count(0.0f, 0.35f, 0.3f, 0.6f, Yellow);
  EXPECT_GT(yellow, 40) << "two names in yellow";
  EXPECT_LT(before.Count(0.0f, 0.35f, 0.3f, 0.6f, Yellow), yellow / 10);
  EXPECT_GT(shot.Count(0.1f, 0.35f, 0.6f, 0.6f, NearWhite), before.Count(0.1f, 0.35f, 0.6f, 0.6f, NearWhite) + 60)
      << "the lines' white text";
  EXPECT_NE(rt().GetModule<eng::ui::Gui>()->FindControl(game::ChatLog::kInputName), nullptr);
  Press(eng::Key::Escape);
}

TEST_F(WorldInWindow, TheWorldAtNight) {
  auto* cycle = rt().FindObjectOfType<game::DayNightCycle>();
  ASSERT_NE(cycle, nullptr);
  const Picture day = Shoot("world_day.png");
  cycle->SetTimeOfDay(0.75f);  // midnight
  Step(3);
  EXPECT_NEAR(cycle->Timer, 0.75f, 0.01f);
  const Picture night = Shoot("world_night.png");
  ASSERT_EQ(night.w, kWidth);
  // Sky above, field below: both far darker than by day, and the night sky is blue-black.
  EXPECT_GT(day.Brightness(0, 0, 1, 0.3f), 300);
  EXPECT_LT(night.Brightness(0, 0, 1, 0.3f), 90);
  // The field between the houses and the status strip along the bottom (which keeps its colours).
  EXPECT_LT(night.Brightness(0, 0.62f, 1, 0.8f), day.Brightness(0, 0.62f, 1, 0.8f) / 3);
  EXPECT_GT(night.Count(0, 0, 1, 0.3f, [](int r, int g, int b) { return b > r && b < 70; }),
            int(0.8 * night.w * night.h * 0.3));
}

TEST_F(WorldInWindow, TheCookingFireGlowsAndLightsTheGroundAtNight) {
  auto* cycle = rt().FindObjectOfType<game::DayNightCycle>();
  ASSERT_NE(cycle, nullptr);
  cycle->SetTimeOfDay(0.75f);
  eng::GameObject* fire = rt().Find("Cooking Place");
  ASSERT_NE(fire, nullptr);
  auto* firelight = fire->GetComponentInChildren<eng::PointLight>();
  ASSERT_NE(firelight, nullptr) << "the cooking place carries its fire's light";
  // The fire is brought 4 m ahead of the player, a little below the eye.
  const glm::vec3 ahead = body()->transform().rotation() * glm::vec3(0, 0, 1);
  fire->transform().SetPosition(body()->transform().position() + glm::normalize(glm::vec3(ahead.x, 0, ahead.z)) * 4.0f);
  Step(3);
  const Picture lit = Shoot("world_night_fire.png");
  firelight->gameObject().SetActive(false);
  Step(1);
  const Picture unlit = Shoot("world_night_fire_unlit.png");
  ASSERT_EQ(lit.w, kWidth);
  auto flame = [](int r, int g, int b) { return r > 200 && g > 80 && g < 170 && b < 80; };
  // The flames keep their colour in the dark whether or not their light is on (above the status strip).
  EXPECT_GT(lit.Count(0.3f, 0.3f, 0.7f, 0.8f, flame), 400);
  EXPECT_GT(unlit.Count(0.3f, 0.3f, 0.7f, 0.8f, flame), 400);
  // The ground and stones round the fire are lit warm by it and dark without it.
  auto warm = [](int r, int g, int b) { return r > 40 && r > b + 20 && !(r > 200 && g > 80 && g < 170 && b < 80); };
  const int litWarm = lit.Count(0.1f, 0.5f, 0.9f, 0.8f, warm);
  EXPECT_GT(litWarm, 3000);
  EXPECT_LT(unlit.Count(0.1f, 0.5f, 0.9f, 0.8f, warm), litWarm / 4);
}

}  // namespace
