// A terrain's tree instances: one planted object per standing tree, at its place on the terrain, and
// a changed list re-plants only what changed.
#include <gtest/gtest.h>

#include <vector>

#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Terrain.h"
#include "engine/scene/Transform.h"

using namespace eng;

namespace {

// Walks one terrain through three tree lists: all trees, one felled, all again. Each new list is
// followed by a Step before the result is checked. Object pointers are compared across the lists
// to show that an unchanged tree keeps its object.
TEST(Terrain, PlantsEachTreeAtItsPlaceAndKeepsTheObjectsOfTreesThatStay) {
  RegisterType<Terrain>();
  Runtime rt;
  Runtime::Scope scope(rt);
  GameObject* pine = rt.CreateObject("Pine");
  rt.templates().Add("Pine", *pine);
  // The scene's Pine goes before the terrain asks for the template, so the trees must come from
  // what templates() holds.
  rt.DestroyImmediate(pine);

  GameObject* land = rt.CreateObject("Land");
  land->transform().SetPosition({-10, 0, -10});
  auto* terrain = land->AddComponent<Terrain>();
  terrain->Size = {20, 5, 20};
  terrain->TreePrototypes = {rt.templates().Find("Pine")};
  // Positions are fractions of Size from the land's corner: {0.25, 0, 0.75} gives -10 + 0.25 * 20
  // = -5 and -10 + 0.75 * 20 = 5. The last entry names prototype 3 of a list of one.
  const std::vector<TreeInstance> all{{{0.5f, 0, 0.5f}, 0}, {{0.25f, 0, 0.75f}, 0}, {{1, 0.2f, 1}, 0}, {{0, 0, 0}, 3}};
  terrain->SetTreeInstances(all);
  rt.Step(0.02f);
  ASSERT_EQ(land->transform().childCount(), 3) << "a tree of a missing prototype stands unseen";
  EXPECT_EQ(terrain->TreeWorldPosition(all[1]), glm::vec3(-5, 0, 5));
  EXPECT_EQ(terrain->TreeObject(2)->transform().position(), glm::vec3(10, 1, 10));
  EXPECT_EQ(terrain->TreeObject(3), nullptr);

  GameObject* kept = terrain->TreeObject(2);
  GameObject* felled = terrain->TreeObject(1);
  // Dropping all[1] moves all[2] from index 2 to 1, so its object must be found by tree, not by
  // index.
  terrain->SetTreeInstances({all[0], all[2], all[3]});
  rt.Step(0.02f);
  EXPECT_EQ(land->transform().childCount(), 2);
  EXPECT_EQ(terrain->TreeObject(1), kept) << "a tree that stays keeps its object";
  // Only the address of the felled object is compared, never its contents.
  for (Transform* child : land->transform().children()) EXPECT_NE(&child->gameObject(), felled);

  terrain->SetTreeInstances(all);
  rt.Step(0.02f);
  EXPECT_EQ(land->transform().childCount(), 3);
  EXPECT_EQ(terrain->TreeObject(1)->transform().position(), glm::vec3(-5, 0, 5)) << "the felled tree is back";
  EXPECT_EQ(terrain->TreeObject(2), kept);
}

}  // namespace
