// The display's info line in the world on a virtual display: looking at a parked car from a step
// away, the line over the car says how to get in. The picture stays beside the test as
// world_info_line.png.
#include <gtest/gtest.h>

#include <string>

#include "app/tests/WorldWindowFixture.h"
#include "characters/CharacterSystem.h"
#include "core/Quarnel.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "items/PlayerHUDCanvas.h"

namespace {

using app::testing::Picture;

// The line's dark backing and its pale yellow letters.
bool LineDark(int r, int g, int b) { return r < 50 && g < 55 && b < 60; }
bool LetterYellow(int r, int g, int b) { return r > 190 && g > 160 && b < 175 && r > b + 60; }

class InfoLineWindow : public app::testing::WorldWindowFixture {};

TEST_F(InfoLineWindow, LookingAtACarTheLineSaysHowToGetIn) {
  game::PlayerHUDCanvas* hud = game::Quarnel(rt()).Hud.Get();
  ASSERT_NE(hud, nullptr);
  eng::GameObject* line = hud->InfoPanel.Get();
  ASSERT_NE(line, nullptr);
  eng::GameObject* car = rt().Find("Car 2");
  ASSERT_NE(car, nullptr);
  // Looking up at the sky first: no line.
  body()->transform().SetPosition(car->transform().position() + glm::vec3(0.0f, 0.05f, -2.6f));
  auto* input = rt().GetModule<eng::Input>();
  input->MouseMotion(0, -250);
  Step(15);
  ASSERT_FALSE(line->activeInHierarchy());
  const Picture sky = Shoot("world_no_info_line.png");
  input->MouseMotion(0, 250);
  Step(15);
  ASSERT_TRUE(line->activeInHierarchy()) << "the crosshair rests on the car";
  ASSERT_EQ(hud->Info->text, "Get in\nCar");

  const Picture pic = Shoot("world_info_line.png");
  const eng::ui::Rect at = line->GetComponent<eng::ui::RectTransform>()->ScreenRect();
  const int x0 = int(at.x), y0 = int(at.y), x1 = int(at.xMax()), y1 = int(at.yMax());
  ASSERT_GT(at.width * at.height, 1000.0f);
  EXPECT_GT(x0, 0);
  EXPECT_LT(x1, pic.w) << "the line lies on the screen";
  const int area = (x1 - x0) * (y1 - y0);
  EXPECT_GT(pic.CountPixels(x0, y0, x1, y1, LineDark), area / 3) << "its backing";
  EXPECT_GT(pic.CountPixels(x0, y0, x1, y1, LetterYellow), 40) << "its letters";
  EXPECT_LT(sky.CountPixels(x0, y0, x1, y1, LetterYellow), 5) << "no letters there while looking at the sky";
}

}  // namespace
