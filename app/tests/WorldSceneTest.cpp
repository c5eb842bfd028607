// The world "varnoketh" the executable opens: it loads with every module the game has, and its walking eye
// walks where the keys say and stays on the ground.
#include <gtest/gtest.h>

#include "items/DoorFrame.h"

#include "economy/GoldWallet.h"
#include "app/GameTypes.h"
#include "characters/AICharacterControllerNav.h"
#include "characters/AnimalCharacter.h"
#include "characters/DamageManager.h"
#include "characters/EnemySpawner.h"
#include "characters/FigureAnimation.h"
#include "characters/HumanCharacter.h"
#include "engine/physics/Navigation.h"
#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "items/DoorFrame.h"

namespace {

// A device with every module the game has, on the game's own data.
struct Device {
  static eng::RuntimeOptions Options() {
    eng::RuntimeOptions options;
    options.dataDir = VK_DATA_DIR;
    options.echoLevel = eng::LogLevel::Off;
    return options;
  }
  eng::Runtime rt{Options()};
  eng::Runtime::Scope scope{rt};
  Device() {
    app::RegisterGameTypes();
    app::AddModules(rt, true);
  }
  ::testing::AssertionResult Load(const std::string& scene) {
    std::string error;
    if (rt.scenes().LoadSceneNow(scene, &error)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << error;
  }
};

TEST(WorldScene, LoadsAndTheEyeWalksOnTheGround) {
  Device device;
  eng::Runtime& rt = device.rt;
  ASSERT_TRUE(device.Load("varnoketh"));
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

// The ground rises into hills towards its edges with a wall behind them: walking out of the world
// in any direction ends on the ground, inside it.
TEST(WorldScene, NobodyWalksOffTheEdgeOfTheWorld) {
  Device device;
  eng::Runtime& rt = device.rt;
  ASSERT_TRUE(device.Load("varnoketh"));
  eng::GameObject* eye = rt.Find("Main Camera");
  ASSERT_NE(eye, nullptr);
  auto* input = rt.GetModule<eng::Input>();
  const struct {
    const char* towards;
    eng::Key key;
    glm::vec3 start;
  } edges[] = {{"north", eng::Key::W, {0, 30, 110}},
               {"east", eng::Key::D, {110, 30, 0}},
               {"south", eng::Key::S, {0, 30, -110}},
               {"west", eng::Key::A, {-110, 30, 0}}};
  for (const auto& edge : edges) {
    SCOPED_TRACE(edge.towards);
    // Start at the foot of the hills and run outwards for ten seconds (90 m at a run).
    eye->transform().SetPosition(edge.start);
    for (int i = 0; i < 50; ++i) rt.Step(0.02f);
    input->KeyDown(edge.key);
    input->KeyDown(eng::Key::LeftShift);
    for (int i = 0; i < 500; ++i) rt.Step(0.02f);
    input->KeyUp(edge.key);
    input->KeyUp(eng::Key::LeftShift);
    rt.Step(0.02f);
    const glm::vec3 at = eye->transform().position();
    EXPECT_LT(std::max(std::abs(at.x), std::abs(at.z)), 150.0f);
    EXPECT_GT(std::max(std::abs(at.x), std::abs(at.z)), 120.0f) << "it did run into the hills";
    EXPECT_GT(at.y, 0.5f) << "still standing on the ground";
  }
}

// The town's houses are rooms: their closed door holds, through the opened door one walks in, and the
// back wall stops the walk.
TEST(WorldScene, AHouseIsEnteredThroughItsDoorAndItsWallsHold) {
  Device device;
  eng::Runtime& rt = device.rt;
  ASSERT_TRUE(device.Load("varnoketh"));
  eng::GameObject* eye = rt.Find("Main Camera");
  eng::GameObject* house = rt.Find("House 5");
  ASSERT_NE(eye, nullptr);
  ASSERT_NE(house, nullptr);
  const glm::vec3 door = house->transform().position() + glm::vec3(0, 0, -4);
  eye->transform().SetPosition(door + glm::vec3(0, 1.7f, -3));
  for (int i = 0; i < 30; ++i) rt.Step(0.02f);
  // The door stands closed: it holds like a wall until it is opened, as the interaction ray opens it.
  auto* frame = house->GetComponent<game::DoorFrame>();
  eng::GameObject* leaf = rt.Find("House 5/Door Hinge/Door");
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(leaf, nullptr);
  EXPECT_FALSE(frame->IsOpen.Get());
  auto* input = rt.GetModule<eng::Input>();
  input->KeyDown(eng::Key::W);
  for (int i = 0; i < 60; ++i) rt.Step(0.02f);  // more than the way to the door
  input->KeyUp(eng::Key::W);
  rt.Step(0.02f);
  EXPECT_LT(eye->transform().position().z - house->transform().position().z, -3.9f) << "the closed door held";
  leaf->SendMessage("Pickup", eng::Ref<eng::GameObject>(eye));
  rt.Step(0.02f);
  ASSERT_TRUE(frame->IsOpen.Get()) << "the door opened";
  eye->transform().SetPosition(door + glm::vec3(0, 1.7f, -3));
  for (int i = 0; i < 5; ++i) rt.Step(0.02f);
  input->KeyDown(eng::Key::W);
  for (int i = 0; i < 250; ++i) rt.Step(0.02f);  // five seconds at a walk: 20 m, more than the room
  input->KeyUp(eng::Key::W);
  rt.Step(0.02f);
  const glm::vec3 inside = eye->transform().position() - house->transform().position();
  EXPECT_LT(std::abs(inside.x), 3.8f);
  EXPECT_GT(inside.z, 2.5f) << "walked in, up to the back wall";
  EXPECT_LT(inside.z, 3.9f) << "and no further";
}

// The coin in front of the start is taken by walking into it; the balance shows top right.
TEST(WorldScene, WalkingIntoACoinPaysGoldAndTheDisplayShowsIt) {
  Device device;
  eng::Runtime& rt = device.rt;
  ASSERT_TRUE(device.Load("varnoketh"));
  for (int i = 0; i < 30; ++i) rt.Step(0.02f);
  EXPECT_EQ(game::ReadGold(rt.store()), 0);
  auto* input = rt.GetModule<eng::Input>();
  input->KeyDown(eng::Key::W);
  for (int i = 0; i < 60; ++i) rt.Step(0.02f);
  input->KeyUp(eng::Key::W);
  for (int i = 0; i < 60; ++i) rt.Step(0.02f);
  const int gold = game::ReadGold(rt.store());
  EXPECT_GE(gold, 1) << "walking through the coin paid nothing";
  EXPECT_LE(gold, 2) << "one coin early in a life pays 1 or 2";
  eng::GameObject* label = rt.Find("GoldTexto");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetComponent<eng::ui::Text>()->text, std::to_string(gold));
  EXPECT_TRUE(label->GetComponent<eng::ui::Text>()->enabled()) << "the display shows after the first second";
}

// A player standing in the town: the nearest zombie finds it on the navigation mesh and walks at
// it with its figure's walk, the ring's spawners fill up around it, and the wolves live.
TEST(WorldScene, ZombiesHuntAPlayerAndTheRingSpawnsAroundIt) {
  Device device;
  eng::Runtime& rt = device.rt;
  ASSERT_TRUE(device.Load("varnoketh"));
  auto* nav = rt.GetModule<eng::Navigation>();
  for (int i = 0; i < 600 && !nav->HasNavMesh(); ++i) rt.Step(0.02f);
  ASSERT_TRUE(nav->HasNavMesh()) << "the town's mesh was not baked";

  eng::GameObject* player = rt.CreateObject("Player");
  player->tag = "Player";
  player->transform().SetPosition({4, 0, -4});
  player->AddComponent<game::DamageManager>();

  eng::GameObject* zombie = rt.Find("Zombie 9");
  ASSERT_NE(zombie, nullptr);
  auto* ai = zombie->GetComponent<game::AICharacterControllerNav>();
  ASSERT_NE(ai, nullptr);
  ASSERT_NE(zombie->GetComponent<game::FigureAnimation>(), nullptr);
  const float start = glm::distance(zombie->transform().position(), player->transform().position());
  bool walked = false;
  for (int i = 0; i < 500; ++i) {
    rt.Step(0.02f);
    walked = walked || zombie->GetComponent<eng::Animator>()->IsInState("Walk");
  }
  EXPECT_EQ(ai->ObjectTarget.Get(), player);
  EXPECT_LT(glm::distance(zombie->transform().position(), player->transform().position()), start - 8.0f);
  EXPECT_TRUE(walked) << "the figure never played its walk";

  size_t spawned = 0;
  std::vector<game::EnemySpawner*> ring = rt.FindObjectsOfType<game::EnemySpawner>();
  EXPECT_EQ(ring.size(), 4u);
  for (game::EnemySpawner* spawner : ring) spawned += spawner->spawnList.size();
  EXPECT_GT(spawned, 0u) << "a player 120-220 from a spawner should bring zombies";
  EXPECT_GE(rt.FindObjectsOfType<game::AnimalCharacter>().size(), 3u);
  EXPECT_EQ(rt.log().Count("error"), 0u);
}

// The menu's shop button opens the skin shop over the menu.
TEST(MenuShops, TheShopButtonOpensTheSkinShop) {
  Device device;
  eng::Runtime& rt = device.rt;
  ASSERT_TRUE(device.Load("mainmenu"));
  rt.Step(0.02f);
  eng::GameObject* button = rt.Find("UI/Welcome/Shop");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->GetComponent<eng::ui::Button>()->Press());
  rt.Step(0.02f);
  eng::GameObject* shop = rt.Find("Shops/Skin Shop");
  ASSERT_NE(shop, nullptr) << "the skin shop did not open";
  EXPECT_EQ(rt.store().GetString("SKIN"), "Survivor");
  EXPECT_EQ(rt.log().Count("error"), 0u);
}

}  // namespace
