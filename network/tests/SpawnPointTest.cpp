// Where characters appear: the player manager's choice among the spawn points, a spawn point's
// footprint dropped onto the ground, and the spectator camera following what it was told to watch.
#include <limits>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "characters/CharacterTypes.h"
#include "characters/RagdollReplace.h"
#include "core/CoreTypes.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/Render.h"
#include "engine/runtime/Runtime.h"
#include "items/ItemTypes.h"
#include "network/NetworkTypes.h"
#include "network/PlayerManager.h"
#include "network/PlayerSpawner.h"
#include "network/SpectreCamera.h"

namespace game {
namespace {

// Builds a small world without a network for checking where characters appear and how the
// spectator camera moves. Each test adds spawn points, and ground where it needs some, then asks
// the player manager or a spawner for positions directly. Choices that involve chance are repeated
// many times and the distinct results collected in a set, so that both missing and unexpected
// spots show. The camera test instead steps frames and compares the camera's position with its
// target plus an offset.
struct World {
  eng::Runtime rt{Options()};
  // Declared after the runtime it refers to, so it is entered once the runtime exists and left
  // before the runtime is destroyed.
  eng::Runtime::Scope scope{rt};
  PlayerManager* manager = nullptr;

  World() {
    rt.AddModule<eng::PhysicsWorld>(rt);
    manager = rt.CreateObject("PlayerManager")->AddComponent<PlayerManager>();
  }
  // Called while the runtime member is being initialised, which gets the component types
  // registered before the runtime is constructed.
  static eng::RuntimeOptions Options() {
    eng::RegisterPhysicsTypes();
    eng::RegisterRenderTypes();
    RegisterCoreTypes();
    RegisterItemTypes();
    RegisterCharacterTypes();
    RegisterNetworkTypes();
    eng::RuntimeOptions o;
    o.dataDir = VK_DATA_DIR;
    o.echoLevel = eng::LogLevel::Off;
    return o;
  }
  PlayerSpawner* AddSpawner(int index, const glm::vec3& at) {
    eng::GameObject* obj = rt.CreateObject("Spawn " + std::to_string(index));
    obj->transform().SetPosition(at);
    auto* spawner = obj->AddComponent<PlayerSpawner>();
    spawner->Index = index;
    return spawner;
  }
  void AddGround(float top) {
    eng::GameObject* ground = rt.CreateObject("Ground");
    // The box is 1 high and placed by its centre, so a top of 2 puts the centre at 1.5.
    ground->transform().SetPosition({0, top - 0.5f, 0});
    ground->AddComponent<eng::BoxCollider>()->Size = {400, 1, 400};
  }
};

TEST(FindASpawnPoint, PrefersThePointNumberedForTheRequestOverThePlaceInTheFindOrder) {
  World w;
  // Found in the order 2, 0, 1.
  w.AddSpawner(2, {20, 0, 0});
  w.AddSpawner(0, {0, 0, 0});
  w.AddSpawner(1, {10, 0, 0});
  for (int request : {0, 1, 2}) {
    SCOPED_TRACE(request);
    // Going by place alone, requests 0, 1 and 2 would give x 20, 0 and 10. Going by number they
    // give 0, 10 and 20.
    EXPECT_EQ(w.manager->FindASpawnPoint(request), glm::vec3(10.0f * static_cast<float>(request), 0, 0));
  }
}

TEST(FindASpawnPoint, FallsBackToThePlaceInTheFindOrderWhenNoPointCarriesTheNumber) {
  World w;
  // No point is numbered 0 or 2, so those requests select the first and third places, at x 1 and x
  // 3.
  w.AddSpawner(-1, {1, 0, 0});
  w.AddSpawner(5, {2, 0, 0});
  w.AddSpawner(-1, {3, 0, 0});
  EXPECT_EQ(w.manager->FindASpawnPoint(0), glm::vec3(1, 0, 0));
  EXPECT_EQ(w.manager->FindASpawnPoint(2), glm::vec3(3, 0, 0));
}

TEST(FindASpawnPoint, AnOutOfRangeRequestDrawsAPointAndThenPrefersItsNumber) {
  World w;
  w.AddSpawner(2, {20, 0, 0});
  w.AddSpawner(0, {0, 0, 0});
  w.AddSpawner(1, {10, 0, 0});
  // With three points the valid places are 0 to 2, so 3 is the first request past the end.
  for (int request : {7, 3, -1, -100}) {
    SCOPED_TRACE(request);
    std::set<float> seen;
    // The numbers 2, 0 and 1 are a reordering of the places, so preferring the drawn number still
    // leaves all three points reachable. With even draws, 60 tries practically cannot miss one.
    for (int i = 0; i < 60; ++i) {
      const glm::vec3 p = w.manager->FindASpawnPoint(request);
      ASSERT_TRUE(p.x == 0.0f || p.x == 10.0f || p.x == 20.0f) << p.x;
      seen.insert(p.x);
    }
    EXPECT_EQ(seen.size(), 3u) << "every point is drawn now and then";
  }
}

TEST(FindASpawnPoint, WithoutSpawnPointsCharactersAppearAtTheOrigin) {
  World w;
  for (int request : {-1, 0, 4}) EXPECT_EQ(w.manager->FindASpawnPoint(request), glm::vec3(0.0f));
}

TEST(SpawnPoint, DrawsWholeUnitsOnTheFootprintAndDropsThemOntoTheGround) {
  World w;
  w.AddGround(2.0f);
  PlayerSpawner* spawner = w.AddSpawner(0, {10, 30, -4});
  spawner->transform().SetLocalScale({4, 1, 3});  // halves 2 and 1: x offsets -2..1, z offsets -1..0
  w.rt.Step(0.02f);
  std::set<std::pair<float, float>> spots;
  // The footprint has 4 by 2, that is 8 spots, so 200 draws make a missed one extremely unlikely.
  for (int i = 0; i < 200; ++i) {
    const glm::vec3 p = spawner->SpawnPoint();
    ASSERT_NEAR(p.y, 3.0f, 1e-3f) << "the ground's top plus Offset";
    // Taking away the spawner's x of 10 and z of -4 leaves the bare offset. Whole numbers this
    // small are exact as floats, so a set can compare them.
    spots.insert({p.x - 10.0f, p.z + 4.0f});
  }
  std::set<std::pair<float, float>> expected;
  for (int x = -2; x <= 1; ++x)
    for (int z = -1; z <= 0; ++z) expected.insert({static_cast<float>(x), static_cast<float>(z)});
  EXPECT_EQ(spots, expected);
}

TEST(SpawnPoint, WithNothingBelowOrABrokenScaleTheSpotIsTheSpawnerItself) {
  struct Case {
    const char* name;
    glm::vec3 scale;
    bool ground;
    glm::vec3 expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The spawner hangs at height 7. With ground at 0 the expected height is 1, the same one unit
  // above the surface as in the test before; without ground it stays 7.
  const std::vector<Case> cases = {
      {"no ground: the undropped point", {1, 1, 1}, false, {5, 7, 5}},
      {"a unit footprint has one spot", {1, 1, 1}, true, {5, 1, 5}},
      {"NaN scale: no footprint", {nan, 1, nan}, true, {5, 1, 5}},
      {"zero scale: no footprint", {0, 1, 0}, true, {5, 1, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    if (c.ground) w.AddGround(0.0f);
    PlayerSpawner* spawner = w.AddSpawner(0, {5, 7, 5});
    spawner->transform().SetLocalScale(c.scale);
    w.rt.Step(0.02f);
    const glm::vec3 p = spawner->SpawnPoint();
    EXPECT_NEAR(p.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(p.y, c.expected.y, 1e-3f);
    EXPECT_NEAR(p.z, c.expected.z, 1e-3f);
  }
}

TEST(SpawnPoint, AMirroredFootprintStillSpansItsWidth) {
  World w;
  PlayerSpawner* spawner = w.AddSpawner(0, {0, 0, 0});
  spawner->transform().SetLocalScale({-2, 1, 1});
  std::set<float> xs;
  for (int i = 0; i < 100; ++i) xs.insert(spawner->SpawnPoint().x);
  // A width of 2 holds two whole-unit positions. Treating the negative scale as no footprint would
  // leave just one.
  EXPECT_EQ(xs.size(), 2u);
}

TEST(SpectreCamera, FollowsTheWatchedObjectOrItsRagdollRootFromBehindAndAbove) {
  World w;
  auto* camera = w.rt.CreateObject("Spectre")->AddComponent<SpectreCamera>();
  camera->gameObject().AddComponent<eng::Camera>();
  w.rt.Step(0.02f);
  EXPECT_NEAR(camera->LookAtPosition.z, 10.0f, 1e-4f) << "ten units ahead before the first frame";
  EXPECT_EQ(camera->transform().position(), glm::vec3(0.0f)) << "a point alone does not move it";

  eng::GameObject* body = w.rt.CreateObject("Dead body");
  body->transform().SetPosition({4, 0, 0});
  camera->LookingAtObject(*body);
  w.rt.Step(0.02f);
  EXPECT_TRUE(camera->lookAtSomething);
  // The body's position (4, 0, 0) plus an offset of (0, 2, 3), reached in a single step.
  EXPECT_EQ(camera->transform().position(), glm::vec3(4, 2, 3));

  // A ragdoll: the camera keeps to its root part even as the body's own object stays put.
  eng::GameObject* root = w.rt.CreateObject("Hips", &body->transform());
  root->transform().SetPosition({8, 1, 0});
  auto* ragdoll = body->AddComponent<RagdollReplace>();
  auto* rootBody = root->AddComponent<eng::Rigidbody>();
  // A kinematic body is not pulled down by gravity, so the root stays where it was put while the
  // camera catches up.
  rootBody->SetKinematic(true);
  ragdoll->RootRagdoll = rootBody;
  // Two seconds of frames let the camera's position and rotation settle before they are compared.
  for (int i = 0; i < 100; ++i) w.rt.Step(0.02f);
  EXPECT_TRUE(camera->useragdoll);
  const glm::vec3 rootAt = root->transform().position();
  EXPECT_NEAR(glm::distance(camera->transform().position(), rootAt + camera->PositionOffset), 0.0f, 1e-3f);
  // Turned by now to face the point it hangs behind.
  const glm::vec3 facing = camera->transform().forward();
  // The negated offset points from the camera back to the root. The dot product of two unit
  // vectors is 1 only when they point the same way.
  EXPECT_NEAR(glm::dot(facing, glm::normalize(-camera->PositionOffset)), 1.0f, 1e-3f);

  camera->Active(false);
  EXPECT_FALSE(camera->gameObject().GetComponent<eng::Camera>()->enabled());
  camera->Active(true);
  EXPECT_TRUE(camera->gameObject().GetComponent<eng::Camera>()->enabled());
}

}  // namespace
}  // namespace game
