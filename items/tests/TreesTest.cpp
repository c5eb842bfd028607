// Felling the terrain's trees: hits wear a tree down on the host, a felled tree drops wood and is
// gone on every machine (a late joiner too), and the whole forest grows back after the reset period.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/net/NetworkSystem.h"
#include "engine/scene/Transform.h"
#include "items/ItemData.h"
#include "items/tests/PlacingMatch.h"
#include "network/EnvironmentManager.h"

namespace game::testing {
namespace {

class Felling : public ::testing::Test {
 protected:
  void Start(BuildSetup setup, int startClients) {
    match = MakeBuildMatch(setup);
    ASSERT_TRUE(match->StartHost());
    for (int i = 1; i <= startClients; ++i) Join(i);
  }
  void Join(int i) {
    ASSERT_TRUE(match->StartClient(i));
    ASSERT_TRUE(match->StepUntil([&] {
      return match->net(i).clientReady() && Environment(match->client(i)) && PlayerOf(match->client(i));
    }));
    match->StepFrames(5);
  }
  static EnvironmentManager* Environment(eng::Runtime& rt) { return rt.FindObjectOfType<EnvironmentManager>(); }
  static TreesManager& Trees(eng::Runtime& rt) { return *rt.FindObjectOfType<TreesManager>(); }
  // One blow of `damage` at the trunk of the tree standing at `spot`, through the tree's own object.
  void Strike(const glm::vec3& spot, int damage = 50) {
    eng::Runtime& rt = match->host();
    eng::Runtime::Scope scope(rt);
    auto* terrain = rt.FindObjectOfType<eng::Terrain>();
    for (size_t i = 0; i < terrain->treeInstances().size(); ++i) {
      if (glm::length(terrain->TreeWorldPosition(terrain->treeInstances()[i]) - spot) > 0.01f) continue;
      DamagePackage hit;
      hit.Position = spot + glm::vec3(0.2f, 1.2f, 0.0f);
      hit.Damage = static_cast<uint8_t>(damage);
      terrain->TreeObject(i)->SendMessage("OnHit", hit);
    }
    match->StepFrames(1);
  }
  void Fell(int tree) {
    for (int i = 0; i < 5; ++i) Strike(TreeSpot(tree));
    match->StepFrames(5);
  }
  static bool Stands(eng::Runtime& rt, int tree) {
    const std::vector<glm::vec3> standing = StandingTrees(rt);
    return std::any_of(standing.begin(), standing.end(),
                       [&](const glm::vec3& p) { return glm::length(p - TreeSpot(tree)) < 0.01f; });
  }
  static int WoodPieces(eng::Runtime& rt) {
    int n = 0;
    for (ItemData* item : rt.FindObjectsOfType<ItemData>()) n += item->ItemName == "Wood" ? 1 : 0;
    return n;
  }
  // Which of the six trees stand on a device, as a text such as "0.2..5".
  static std::string Forest(eng::Runtime& rt) {
    std::string s;
    for (int i = 0; i < kTreeCount; ++i) s += Stands(rt, i) ? static_cast<char>('0' + i) : '.';
    return s;
  }

  std::unique_ptr<eng::net::testing::LocalMatch> match;
};

TEST_F(Felling, TreesFelledOnTheHostAreGoneEverywhereAndForALateJoiner) {
  BuildSetup setup;
  setup.clients = 2;
  Start(setup, 1);
  eng::Runtime& host = match->host();
  eng::Runtime& early = match->client(1);

  // With 200 hit points and blows of 50 the fifth blow fells: the first only marks the tree.
  for (int i = 0; i < 4; ++i) Strike(TreeSpot(3));
  match->StepFrames(5);
  EXPECT_EQ(Forest(host), "012345");
  Strike(TreeSpot(3));
  match->StepFrames(5);
  EXPECT_EQ(Forest(host), "012.45");
  EXPECT_EQ(WoodPieces(host), 2) << "the felled tree drops its wood";

  // Trees that stood after the first one in the list, and one before it: the log names each by its
  // place among the scene's trees, whatever fell earlier.
  Fell(1);
  Fell(4);
  EXPECT_EQ(Forest(host), "0.2..5");
  EXPECT_EQ(Environment(host)->TreesCutData.Get(), "3,1,4,");
  ASSERT_TRUE(match->StepUntil([&] { return Forest(early) == "0.2..5"; }));
  EXPECT_EQ(WoodPieces(early), 6);

  // A player who joins now gets the whole log with the shared object and leaves it as it is.
  Join(2);
  eng::Runtime& late = match->client(2);
  EXPECT_EQ(Forest(late), "0.2..5");
  EXPECT_EQ(Trees(late).RemovedIndexList, (std::vector<int>{3, 1, 4}));
  match->StepFrames(10);
  EXPECT_EQ(Environment(host)->TreesCutData.Get(), "3,1,4,") << "the joiner did not write over the host's log";
  EXPECT_EQ(Forest(host), "0.2..5");
  EXPECT_EQ(Forest(early), "0.2..5");

  // Felling goes on after the join, and reaches both clients.
  Fell(0);
  ASSERT_TRUE(match->StepUntil([&] { return Forest(late) == "..2..5" && Forest(early) == "..2..5"; }));
}

TEST_F(Felling, EveryTreeGrowsBackWhenTheResetPeriodEnds) {
  BuildSetup setup;
  setup.treeResetTime = 6.0f;
  Start(setup, 1);
  eng::Runtime& host = match->host();
  eng::Runtime& client = match->client(1);
  Fell(2);
  Fell(5);
  ASSERT_TRUE(match->StepUntil([&] { return Forest(client) == "01.34."; }));
  EXPECT_EQ(Forest(host), "01.34.");
  // Blows on a tree that stands do not carry over the reset either.
  Strike(TreeSpot(0));
  Strike(TreeSpot(0));
  EXPECT_FALSE(Trees(host).Loggers.empty());

  ASSERT_TRUE(match->StepUntil([&] { return Forest(host) == "012345"; }, 600));
  EXPECT_LE(host.time().time, 6.5);
  ASSERT_TRUE(match->StepUntil([&] { return Forest(client) == "012345"; }));
  EXPECT_EQ(Environment(host)->TreesCutData.Get(), "");
  EXPECT_TRUE(Trees(host).Loggers.empty());
  // And they can be felled again.
  Fell(2);
  EXPECT_EQ(Forest(host), "01.345");
}

}  // namespace
}  // namespace game::testing
