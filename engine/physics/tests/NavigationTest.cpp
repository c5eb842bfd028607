// Navigation: baking from the static scene (at scene load, with progress), and agents walking
// around an obstacle to their destination.
#include "engine/physics/tests/PhysicsTestSupport.h"

#include <nlohmann/json.hpp>

using namespace eng;
using phys_test::PhysicsFixture;

namespace {

// Puts a Navigation module beside the fixture's physics world. The base constructor runs first, so
// the PhysicsWorld is already installed when Navigation is added.
class Nav : public PhysicsFixture {
 protected:
  Nav() { nav = &rt.AddModule<Navigation>(rt); }
  NavMeshAgent* Agent(const std::string& name, const glm::vec3& pos) {
    GameObject* o = rt.CreateObject(name);
    // The position is set before the agent is added, so the component starts out where the test
    // wants it and not at the origin.
    o->transform().SetPosition(pos);
    return o->AddComponent<NavMeshAgent>();
  }
  Navigation* nav = nullptr;
};

TEST_F(Nav, AnAgentWalksAroundAWallToItsDestination) {
  // The top face is at y = 0 (centre -0.5 plus half of 1), so an agent at height 0 stands on it.
  // The floor runs from -10 to 10, which leaves 5 units to pass at either end of the wall.
  Box("ground", {0, -0.5f, 0}, {20, 1, 20});
  Box("wall", {0, 1, 0}, {1, 2, 10});  // from z = -5 to 5
  std::string error;
  ASSERT_TRUE(nav->BakeNow(&error)) << error;
  EXPECT_GT(nav->PolygonCount(), 0);

  NavMeshAgent* agent = Agent("zombie", {-5, 0, 0});
  ASSERT_TRUE(agent->isOnNavMesh());
  ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
  EXPECT_TRUE(agent->hasPath());
  // Even hugging the corners at x = -0.5 and 0.5, z = 5, the detour is 2 * sqrt(4.5² + 5²) + 1,
  // about 14.5, against 10 straight through.
  EXPECT_GT(agent->remainingDistance(), 10.0f) << "the way round is longer than the straight line";

  float widest = 0.0f;
  bool throughWall = false;
  // At most 500 steps of 0.02 s, ten seconds of walking. An agent that never arrives ends the loop
  // too, and then fails the position checks below.
  for (int i = 0; i < 500 && agent->remainingDistance() > 0.1f; ++i) {
    rt.Step(0.02f);
    glm::vec3 p = agent->transform().position();
    // Either end of the wall will do, so the sign of z is dropped.
    widest = std::max(widest, std::fabs(p.z));
    // Looks at every step, since the end position alone could not tell a walk round the wall from
    // one through it. The bounds are the wall's half extents, 0.5 by 5.
    throughWall = throughWall || (std::fabs(p.x) < 0.5f && std::fabs(p.z) < 5.0f);
  }
  const glm::vec3 end = agent->transform().position();
  EXPECT_NEAR(end.x, 5.0f, 0.2f);
  EXPECT_NEAR(end.z, 0.0f, 0.2f);
  EXPECT_NEAR(end.y, 0.0f, 0.2f);
  EXPECT_GT(widest, 5.0f) << "went round the end of the wall";
  EXPECT_FALSE(throughWall);

  std::vector<glm::vec3> corners;
  ASSERT_TRUE(nav->CalculatePath({-5, 0, 0}, {5, 0, 0}, corners));
  // A straight path needs just two points; a third proves a bend.
  EXPECT_GE(corners.size(), 3u);
}

TEST_F(Nav, DestinationsStoppingDistanceStopAndReset) {
  Box("ground", {0, -0.5f, 0}, {20, 1, 20});
  ASSERT_TRUE(nav->BakeNow());
  NavMeshAgent* agent = Agent("dog", {-6, 0, 0});
  agent->Speed = 4.0f;
  agent->StoppingDistance = 2.0f;

  // The ground ends at 10, so (60, 60) is far off the mesh. The refused request must not leave a
  // path behind either.
  EXPECT_FALSE(agent->SetDestination({60, 0, 60})) << "no mesh there";
  EXPECT_FALSE(agent->hasPath());
  ASSERT_TRUE(agent->SetDestination({6, 0, 0}));
  // Six seconds at speed 4 would cover 24 units, ample for the 10 from x = -6 to x = 4, where a
  // stopping distance of 2 before the goal at 6 ends the walk.
  rt.StepFrames(300, 0.02f);
  EXPECT_NEAR(agent->transform().position().x, 4.0f, 0.5f) << "stopped short by the stopping distance";
  EXPECT_LT(glm::length(agent->velocity()), 0.2f);
  EXPECT_NEAR(agent->transform().eulerAngles().y, 90.0f, 5.0f) << "faces the way it walked";

  // Back to zero for the return trip, as a stop 2 units short would miss the check at x = -6.
  agent->StoppingDistance = 0.0f;
  ASSERT_TRUE(agent->SetDestination({-6, 0, 0}));
  // Half a second at speed 4 is at most 2 units of the 10 to go, so the stop comes in the middle
  // of the walk.
  rt.StepFrames(25, 0.02f);
  agent->SetStopped(true);
  // The agent gets a second to come to rest before its place is noted; only the 20 steps after
  // that are compared.
  rt.StepFrames(50, 0.02f);
  const float held = agent->transform().position().x;
  rt.StepFrames(20, 0.02f);
  EXPECT_NEAR(agent->transform().position().x, held, 0.01f) << "stays stopped";
  // Stopping keeps the path, which is why SetStopped(false) below resumes the walk without a new
  // SetDestination.
  EXPECT_TRUE(agent->hasPath());
  agent->SetStopped(false);
  rt.StepFrames(300, 0.02f);
  EXPECT_NEAR(agent->transform().position().x, -6.0f, 0.3f);

  agent->ResetPath();
  EXPECT_FALSE(agent->hasPath());
  EXPECT_EQ(agent->remainingDistance(), 0.0f);

  // Moving the object by hand teleports the agent.
  agent->transform().SetPosition({0, 0, 5});
  // If the agent still held its old place, this step would drag the object back to it.
  rt.Step(0.02f);
  EXPECT_NEAR(agent->transform().position().z, 5.0f, 0.1f);
  EXPECT_FALSE(agent->SetDestination({std::nanf(""), 0, 0}));
  EXPECT_TRUE(rt.log().Contains("destination of \"dog\" refused"));
}

TEST_F(Nav, AskingAgainForTheSameGoalKeepsTheWalkAndItsStops) {
  // AI names its goal several times a second; each case asks for the same goal every frame.
  Box("ground", {0, -0.5f, 0}, {20, 1, 20});
  ASSERT_TRUE(nav->BakeNow());
  NavMeshAgent* agent = Agent("zombie", {-6, 0, 0});
  agent->Speed = 4.0f;
  agent->StoppingDistance = 2.0f;
  const glm::vec3 goal(6, 0, 0);
  // ASSERT_TRUE returns from the function it stands in, here the lambda: a refused request ends
  // this round of frames, and the test goes on to the checks after it.
  auto askEachFrame = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      ASSERT_TRUE(agent->SetDestination(goal));
      rt.Step(0.02f);
    }
  };
  auto gap = [&] { return glm::distance(agent->transform().position(), goal); };

  askEachFrame(300);
  EXPECT_LE(gap(), 2.0f) << "walked to within the stopping distance";
  EXPECT_LT(glm::length(agent->velocity()), 0.05f);
  const glm::vec3 rest = agent->transform().position();
  // A request that restarted the walk each time would make the agent creep on from its resting
  // place during these frames.
  askEachFrame(100);
  EXPECT_LT(glm::distance(agent->transform().position(), rest), 0.01f) << "at rest there it stays";

  // Only the stopping distance changes. Resting about 2 units out, the agent must set off again
  // although the goal is the one it already has.
  agent->StoppingDistance = 0.3f;
  askEachFrame(200);
  EXPECT_LE(gap(), 0.4f) << "a shorter stop walks it on to the goal";

  // No step runs between this move and the next request, so the agent is asked for its old goal
  // before a frame has passed at the new place.
  agent->transform().SetPosition({-6, 0, 3});
  askEachFrame(300);
  EXPECT_LE(gap(), 0.4f) << "moved by hand, it walks back";

  agent->ResetPath();
  agent->transform().SetPosition({-6, 0, 0});
  rt.Step(0.02f);
  askEachFrame(300);
  EXPECT_LE(gap(), 0.4f) << "after a reset the same goal is a new walk";

  // Asking for the goal every frame must not lift the stop; only SetStopped(false) does.
  agent->SetStopped(true);
  agent->transform().SetPosition({-6, 0, 0});
  askEachFrame(50);
  EXPECT_NEAR(agent->transform().position().x, -6.0f, 0.05f) << "stopped, it waits";
  agent->SetStopped(false);
  askEachFrame(300);
  EXPECT_LE(gap(), 0.4f);
}

TEST_F(Nav, ASceneLoadBakesOverSeveralFramesReportingProgress) {
  NavMeshSettings s;
  // Settings are handed over when the module is added, and the fixture's Navigation already
  // exists, so this test builds a second runtime with a small budget per frame.
  s.TrianglesPerFrame = 100;
  Runtime rt2(phys_test::QuietOptions());
  Runtime::Scope scope2(rt2);
  rt2.AddModule<PhysicsWorld>(rt2);
  Navigation& nav2 = rt2.AddModule<Navigation>(rt2, s);
  // 17 x 17 samples make 16 x 16 cells of two triangles each, hence 512. The terrain's position is
  // its corner, so -10 with a size of 20 centres it on the origin.
  std::vector<float> heights(17 * 17, 0.0f);
  nlohmann::json doc = {{"objects",
                         {{{"name", "terrain"},
                           {"position", {-10, 0, -10}},
                           {"components",
                            {{{"type", "TerrainCollider"}, {"Size", {20, 5, 20}}, {"Resolution", 17}, {"Heights", heights}}}}},
                          {{"name", "rock"},
                           {"position", {0, 1, 0}},
                           {"components", {{{"type", "BoxCollider"}, {"Size", {2, 2, 2}}}}}},
                          {{"name", "walker"},
                           {"position", {-8, 0, 0}},
                           {"components", {{{"type", "NavMeshAgent"}}}}}}}};
  std::string error;
  ASSERT_TRUE(rt2.scenes().LoadSceneFromJson("field", doc, &error)) << error;
  NavMeshAgent* agent = rt2.Find("walker")->GetComponent<NavMeshAgent>();
  // Loading returns before the bake is done; the mesh appears only after some steps.
  EXPECT_FALSE(nav2.HasNavMesh());
  EXPECT_FALSE(agent->SetDestination({8, 0, 0})) << "no mesh yet";

  std::vector<float> progress;
  // The cap of 20 steps turns a bake that never finishes into a failed assertion below.
  for (int i = 0; i < 20 && !nav2.HasNavMesh(); ++i) {
    rt2.Step(0.02f);
  }
  ASSERT_TRUE(nav2.HasNavMesh());
  // A second bake shows the report frame by frame: 512 terrain triangles, 100 a frame.
  auto bake = nav2.BakeAsync();
  while (!bake->isDone()) {
    rt2.Step(0.02f);
    // Read after the step, so the last value recorded is that of the finished bake, which must be
    // exactly 1.
    progress.push_back(bake->progress());
  }
  EXPECT_FALSE(bake->failed()) << bake->error();
  // 512 triangles at 100 a frame take five full frames and a sixth for the rest.
  EXPECT_GE(progress.size(), 6u);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), 1.0f);
  // The agent rejoined the new crowd and walks round the rock.
  ASSERT_TRUE(agent->SetDestination({8, 0, 0}));
  rt2.StepFrames(400, 0.02f);
  EXPECT_NEAR(agent->transform().position().x, 8.0f, 0.3f);
}

TEST_F(Nav, BakingNothingOrNonsenseFailsWithAReason) {
  std::string error;
  // The scene grows from here on: each later bake also sees the earlier boxes, which must still
  // not count as ground.
  EXPECT_FALSE(nav->BakeNow(&error));
  EXPECT_NE(error.find("no static colliders"), std::string::npos);
  EXPECT_TRUE(rt.log().Contains("navigation: bake failed"));
  // Triggers and bodies are not ground.
  Box("volume", {0, 0, 0}, {10, 1, 10})->GetComponent<BoxCollider>()->SetTrigger(true);
  Box("crate", {0, 3, 0})->AddComponent<Rigidbody>();
  EXPECT_FALSE(nav->BakeNow(&error));
  // A wall alone has no floor to walk on.
  Box("pillar", {0, 5, 0}, {0.2f, 10, 0.2f});
  // The pillar is a static collider, but its top is only 0.2 by 0.2, so no walkable polygon comes
  // of it.
  EXPECT_FALSE(nav->BakeNow(&error));
  EXPECT_FALSE(nav->HasNavMesh());
}

TEST_F(Nav, CollidersSquashedFlatAreRefusedNotRasterised) {
  // A tree scaled to nothing across: its collider spans no cell of the height field.
  Box("line", {0, 0, 0}, {0, 2, 0});
  std::string error;
  EXPECT_FALSE(nav->BakeNow(&error));
  // The text is checked because an empty scene fails too: this collider was found, then refused
  // for its lack of area.
  EXPECT_NE(error.find("cover no ground"), std::string::npos) << error;
  EXPECT_FALSE(nav->HasNavMesh());
}

}  // namespace
