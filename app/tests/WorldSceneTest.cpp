// The world "varnoketh" the executable opens: it loads with every module the game has, and its walking eye
// walks where the keys say and stays on the ground.
#include <gtest/gtest.h>

#include "app/GameTypes.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"

namespace {

TEST(WorldScene, LoadsAndTheEyeWalksOnTheGround) {
  eng::RuntimeOptions options;
  options.dataDir = VK_DATA_DIR;
  options.echoLevel = eng::LogLevel::Off;
  eng::Runtime rt(options);
  eng::Runtime::Scope scope(rt);
  app::RegisterGameTypes();
  app::AddModules(rt, true);
  std::string error;
  ASSERT_TRUE(rt.scenes().LoadSceneNow("varnoketh", &error)) << error;
  for (int i = 0; i < 30; ++i) rt.Step(0.02f);  // settle onto the ground

  eng::GameObject* eye = rt.Find("Main Camera");
  ASSERT_NE(eye, nullptr);
  const glm::vec3 start = eye->transform().position();
  auto* input = rt.GetModule<eng::Input>();
  input->KeyDown(eng::Key::W);
  for (int i = 0; i < 50; ++i) rt.Step(0.02f);
  input->KeyUp(eng::Key::W);
  rt.Step(0.02f);
  const glm::vec3 end = eye->transform().position();
  EXPECT_GT(end.z - start.z, 3.0f) << "a second of walking forward at 4 m/s";
  EXPECT_NEAR(end.x, start.x, 0.05f);
  EXPECT_NEAR(end.y, start.y, 0.05f) << "the eye keeps its height over flat ground";
  EXPECT_GT(end.y, 1.0f);
  EXPECT_EQ(rt.log().Count("error"), 0u);
}

}  // namespace
