// Ray casts, every-hit rays and sphere overlaps: known answers, masks, the trigger rule, bad input.
#include "engine/physics/tests/PhysicsTestSupport.h"

using namespace eng;
using phys_test::PhysicsFixture;

namespace {

// Adds nothing to the fixture but a suite name. Each test gets a fresh fixture, so no collider
// carries over from another test.
class Queries : public PhysicsFixture {};

TEST_F(Queries, RayThroughThreeBoxesReportsEachInOrderWithPointsAndNormals) {
  // Created out of order on purpose: hits listed in joining order would read far, near, middle and
  // fail.
  Box("far", {0, 0, 15});
  Box("near", {0, 0, 5});
  Box("middle", {0, 0, 10});
  // Spans x = 2.5 to 3.5, clear of the ray along the z axis.
  Box("aside", {3, 0, 10});

  auto hits = Physics::RaycastAllSorted({0, 0, 0}, {0, 0, 1}, 100.0f);
  ASSERT_EQ(hits.size(), 3u);
  const char* names[] = {"near", "middle", "far"};
  // Each unit box shows its near face half a unit before its centre: 5 - 0.5 = 4.5.
  const float distances[] = {4.5f, 9.5f, 14.5f};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    ASSERT_TRUE(hits[i].gameObject);
    EXPECT_EQ(hits[i].gameObject->name, names[i]);
    EXPECT_NEAR(hits[i].distance, distances[i], 1e-3f);
    // The ray starts at the origin and runs along +z, so the hit's z equals its distance.
    EXPECT_NEAR(hits[i].point.z, distances[i], 1e-3f);
    EXPECT_NEAR(hits[i].point.x, 0.0f, 1e-4f);
    EXPECT_NEAR(hits[i].normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(hits[i].collider.Get(), hits[i].gameObject->GetComponent<Collider>());
    EXPECT_FALSE(hits[i].rigidbody);
  }

  RaycastHit nearest;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 2}, &nearest));  // the direction need not be unit length
  EXPECT_EQ(nearest.gameObject->name, "near");
  // Distance is in world units, not in multiples of the direction: with a direction of length 2
  // those would give 2.25.
  EXPECT_NEAR(nearest.distance, 4.5f, 1e-3f);

  // Too short, or pointing away: nothing.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, nullptr, 4.0f));
  EXPECT_TRUE(Physics::RaycastAll({0, 0, 0}, {0, 0, -1}, 100.0f).empty());
  // The side of a box: hit from +x, normal +x.
  ASSERT_TRUE(Physics::Raycast({10, 0, 10}, {-1, 0, 0}, &nearest));
  EXPECT_EQ(nearest.gameObject->name, "aside");
  // The box's centre at 3 plus half its width.
  EXPECT_NEAR(nearest.point.x, 3.5f, 1e-3f);
  EXPECT_NEAR(nearest.normal.x, 1.0f, 1e-3f);
}

TEST_F(Queries, LayerMasksPickWhichCollidersRaysSee) {
  const int enemy = LayerMask::NameToLayer("Enemy");
  const int ground = LayerMask::NameToLayer("Ground");
  // Asserted because other tests put boxes on layers 9 and 12 by number.
  ASSERT_EQ(enemy, 9);
  ASSERT_EQ(ground, 12);
  Box("default", {0, 0, 5});
  Box("enemy", {0, 0, 10}, glm::vec3(1.0f), enemy);
  Box("ground", {0, 0, 15}, glm::vec3(1.0f), ground);
  Box("unraycastable", {0, 0, 20}, glm::vec3(1.0f), kIgnoreRaycastLayer);

  struct Case {
    const char* what;
    int mask;
    std::vector<std::string> expected;
  };
  // Expected names are in order of distance, so the first is also the answer of the single ray. An
  // inverted mask sets every bit but the one taken out, so "everything but enemies" lets in the
  // Ignore Raycast layer that the default mask leaves out.
  const Case cases[] = {
      {"default layers skip Ignore Raycast", kDefaultRaycastLayers, {"default", "enemy", "ground"}},
      {"every layer", kAllLayers, {"default", "enemy", "ground", "unraycastable"}},
      {"only enemies", LayerMask::GetMask({"Enemy"}), {"enemy"}},
      {"enemies and ground", LayerMask::GetMask({"Enemy", "Ground"}), {"enemy", "ground"}},
      {"everything but enemies", ~LayerMask::GetMask({"Enemy"}), {"default", "ground", "unraycastable"}},
      {"nothing", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> names;
    for (auto& h : Physics::RaycastAllSorted({0, 0, 0}, {0, 0, 1}, 100.0f, c.mask)) names.push_back(h.gameObject->name);
    EXPECT_EQ(names, c.expected);
    RaycastHit hit;
    // The single ray must agree with the list: it hits exactly when some name is expected.
    EXPECT_EQ(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit, 100.0f, c.mask), !c.expected.empty());
    if (!c.expected.empty()) {
      EXPECT_EQ(hit.gameObject->name, c.expected.front());
    }
  }
  // An unknown name gives -1, which is no layer. GetMask adds no bit for it, so a mask of unknown
  // names alone is 0 and matches nothing.
  EXPECT_EQ(LayerMask::NameToLayer("NoSuchLayer"), -1);
  EXPECT_EQ(LayerMask::GetMask({"NoSuchLayer"}), 0);
  EXPECT_TRUE(rt.log().Contains("unknown layer"));
}

TEST_F(Queries, TriggerRuleDecidesWhetherTriggerVolumesAreHit) {
  GameObject* volume = Box("volume", {0, 0, 5});
  volume->GetComponent<BoxCollider>()->SetTrigger(true);
  Box("wall", {0, 0, 10});

  struct Case {
    QueryTriggers rule;
    bool globalHitsTriggers;
    const char* expectedNearest;
  };
  // A rule given with the query wins over the world's setting. The first two cases set the global
  // to the opposite of the rule, so a query that followed the global would fail them.
  const Case cases[] = {
      {QueryTriggers::Ignore, true, "wall"},
      {QueryTriggers::Collide, false, "volume"},
      {QueryTriggers::UseGlobal, true, "volume"},
      {QueryTriggers::UseGlobal, false, "wall"},
  };
  for (const Case& c : cases) {
    // Rule and flag packed into one number for the failure message: a rule of value 1 with the
    // flag set prints 11.
    SCOPED_TRACE(static_cast<int>(c.rule) * 10 + c.globalHitsTriggers);
    world->QueriesHitTriggers = c.globalHitsTriggers;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit, 100.0f, kAllLayers, c.rule));
    EXPECT_EQ(hit.gameObject->name, c.expectedNearest);
    // The sphere reaches from z = 4 to 6 and the wall starts at 9.5, so the count depends on the
    // trigger alone.
    auto overlaps = Physics::OverlapSphere({0, 0, 5}, 1.0f, kAllLayers, c.rule);
    EXPECT_EQ(overlaps.size(), std::string(c.expectedNearest) == "volume" ? 1u : 0u);
  }
}

TEST_F(Queries, SphereOverlapFindsTouchingCollidersInJoiningOrder) {
  Sphere("touching", {2.0f, 0, 0}, 0.5f);     // its surface at 1.5, inside radius 1.6
  Box("inside", {0, 0, 0});
  Box("edge box", {0, 0, -2.05f});            // its face at -1.55
  Sphere("beyond", {0, 2.2f, 0}, 0.5f);       // its surface at 1.7
  Box("enemy", {-1, 0, 0}, glm::vec3(1.0f), 9);

  std::vector<std::string> names;
  // Results come in the order the colliders were made, not by distance: "touching" is first
  // although "inside" surrounds the centre.
  for (Collider* c : Physics::OverlapSphere({0, 0, 0}, 1.6f)) names.push_back(c->gameObject().name);
  EXPECT_EQ(names, (std::vector<std::string>{"touching", "inside", "edge box", "enemy"}));

  names.clear();
  // Clears bit 9 and leaves the others set, so only the enemy box drops out.
  for (Collider* c : Physics::OverlapSphere({0, 0, 0}, 1.6f, ~(1 << 9))) names.push_back(c->gameObject().name);
  EXPECT_EQ(names, (std::vector<std::string>{"touching", "inside", "edge box"}));
  // The small sphere lies wholly inside "beyond", so being enclosed counts as overlap, not just
  // crossing a surface.
  EXPECT_TRUE(Physics::CheckSphere({0, 2.2f, 0}, 0.1f));
  // The sphere reaches down to y = 4, and the highest collider ends at 2.7.
  EXPECT_FALSE(Physics::CheckSphere({0, 5.0f, 0}, 1.0f));
}

TEST_F(Queries, CollidersFollowTheirObjectsAndLeaveWhenDisabledOrDestroyed) {
  GameObject* box = Box("mover", {0, 0, 5});
  box->transform().SetPosition({0, 0, 8});
  Steps(1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit));
  // The centre moved to 8, less half a unit to the near face.
  EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);

  box->transform().SetLocalScale({1, 1, 4});  // scale grows the shape too
  Steps(1);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit));
  // Scaled by 4, the box is 2 deep on each side of its centre: 8 - 2 = 6.
  EXPECT_NEAR(hit.distance, 6.0f, 1e-3f);

  box->GetComponent<BoxCollider>()->SetEnabled(false);
  // No step runs before this ray or the next few: disabling a collider or deactivating its object
  // takes effect at once, and so does the way back.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
  box->GetComponent<BoxCollider>()->SetEnabled(true);
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, &hit));

  box->SetActive(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
  box->SetActive(true);
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));

  // Destruction is deferred, so a step has to pass before the collider is gone.
  rt.Destroy(box);
  Steps(1);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
  EXPECT_FALSE(hit.collider);  // a kept hit does not dangle
  EXPECT_EQ(world->ColliderCount(), 0u);
}

TEST_F(Queries, HitsOnABodyNameTheChildColliderAndTheBody) {
  GameObject* car = rt.CreateObject("car");
  car->transform().SetPosition({0, 0, 10});
  GameObject* front = Box("front", {0, 0, 0});
  GameObject* back = Box("back", {0, 0, 0});
  front->transform().SetParent(&car->transform(), false);
  back->transform().SetParent(&car->transform(), false);
  // Parenting with false keeps the local placement, so these offsets put the boxes at z = 9 and z
  // = 11 in the world.
  front->transform().SetLocalPosition({0, 0, -1});
  back->transform().SetLocalPosition({0, 0, 1});
  Steps(1);
  // The colliders have already been in the world for a step without a body; the new body on their
  // parent must take both over.
  auto* body = car->AddComponent<Rigidbody>();
  body->UseGravity = false;
  body->ApplySettings();

  auto hits = Physics::RaycastAllSorted({0, 0, 0}, {0, 0, 1});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].gameObject->name, "front");
  EXPECT_EQ(hits[1].gameObject->name, "back");
  // Near faces: 10 - 1 - 0.5 = 8.5 for the front box and 10 + 1 - 0.5 = 10.5 for the back one.
  EXPECT_NEAR(hits[0].distance, 8.5f, 1e-3f);
  EXPECT_NEAR(hits[1].distance, 10.5f, 1e-3f);
  for (auto& h : hits) EXPECT_EQ(h.rigidbody.Get(), body);
  EXPECT_EQ(front->GetComponent<Collider>()->attachedRigidbody(), body);
  // Spans z = 10.8 to 11.2, inside the back box and well past the front one, which ends at 9.5.
  auto overlap = Physics::OverlapSphere({0, 0, 11}, 0.2f);
  ASSERT_EQ(overlap.size(), 1u);
  EXPECT_EQ(overlap[0]->gameObject().name, "back");
}

TEST_F(Queries, BadInputIsRefusedWithALogLine) {
  // Stands in the way of a ray along +z, so an empty answer cannot be put down to an empty scene.
  Box("box", {0, 0, 5});
  const float nan = std::nanf("");
  struct Case {
    const char* what;
    glm::vec3 origin, direction;
    float distance;
  };
  const Case cases[] = {
      {"zero direction", {0, 0, 0}, {0, 0, 0}, 10.0f},
      {"NaN origin", {nan, 0, 0}, {0, 0, 1}, 10.0f},
      {"NaN direction", {0, 0, 0}, {0, nan, 1}, 10.0f},
      {"negative distance", {0, 0, 0}, {0, 0, 1}, -1.0f},
      {"NaN distance", {0, 0, 0}, {0, 0, 1}, nan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, so that a line logged by an earlier one cannot satisfy the check.
    rt.log().Clear();
    EXPECT_FALSE(Physics::Raycast(c.origin, c.direction, nullptr, c.distance));
    EXPECT_TRUE(Physics::RaycastAll(c.origin, c.direction, c.distance).empty());
    EXPECT_TRUE(rt.log().Contains("ray refused", LogLevel::Warning));
  }
  rt.log().Clear();
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 5}, -1.0f).empty());
  EXPECT_TRUE(Physics::OverlapSphere({nan, 0, 5}, 1.0f).empty());
  // One line for each of the two refused calls.
  EXPECT_EQ(rt.log().Count("sphere overlap refused"), 2);
}

TEST_F(Queries, MeshesAndTerrainsAreHitWhereTheirSurfacesAre) {
  // A ramp of two triangles rising from y = 0 at z = 0 to y = 2 at z = 4, wound either way.
  GameObject* ramp = rt.CreateObject("ramp");
  ramp->transform().SetPosition({10, 0, 0});
  auto* mesh = ramp->AddComponent<MeshCollider>();
  // The second triangle runs the other way round from the first, so their normals are opposite;
  // both must be hit from above.
  mesh->SetMesh({{-1, 0, 0}, {1, 0, 0}, {1, 2, 4}, {-1, 2, 4}}, {0, 1, 2, 0, 3, 2});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({10, 5, 2}, {0, -1, 0}, &hit));
  EXPECT_EQ(hit.gameObject.Get(), ramp);
  // The ramp rises 2 over 4, so halfway along at z = 2 it is 1 high.
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
  // The slope's normal is (0, 2, -1) / sqrt(5), about 0.894 in y; fabs accepts it whichever way
  // the triangle is wound.
  EXPECT_NEAR(std::fabs(hit.normal.y), 2.0f / std::sqrt(5.0f), 1e-3f);
  // The ray comes down on the diagonal the two triangles share, where both could report a hit.
  EXPECT_EQ(Physics::RaycastAll({10, 5, 2}, {0, -1, 0}).size(), 1u) << "one hit per collider, not per triangle";

  // A terrain 8 x 8 with a hill: the ray lands where the samples say.
  GameObject* land = rt.CreateObject("land");
  land->transform().SetPosition({-20, 0, -20});
  auto* terrain = land->AddComponent<TerrainCollider>();
  terrain->Size = {8, 4, 8};
  // 9 x 9 samples over 8 x 8 units put one at every unit. They are fractions of Size.y, so 1.0
  // means 4 high, and the middle sample lies at (-16, -16) in the world.
  std::vector<float> heights(9 * 9, 0.0f);
  heights[4 * 9 + 4] = 1.0f;  // the middle sample, 4 high
  heights[4 * 9 + 5] = 0.5f;
  terrain->SetHeights(9, heights);
  Steps(1);
  ASSERT_TRUE(Physics::Raycast({-16, 10, -16}, {0, -1, 0}, &hit));
  EXPECT_EQ(hit.gameObject.Get(), land);
  EXPECT_NEAR(hit.point.y, 4.0f, 1e-2f);
  EXPECT_NEAR(terrain->SampleHeight(-16, -16), 4.0f, 1e-4f);
  ASSERT_TRUE(Physics::Raycast({-15.5f, 10, -16}, {0, -1, 0}, &hit));
  // Between samples the collision surface and SampleHeight must agree, or objects placed by height
  // would float or sink.
  EXPECT_NEAR(hit.point.y, terrain->SampleHeight(-15.5f, -16), 0.05f);
  // Three units from the peak on both axes, where the samples around it are all 0.
  ASSERT_TRUE(Physics::Raycast({-13, 10, -13}, {0, -1, 0}, &hit));
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-2f);

  // Broken data is refused, and the collider stays out of the world.
  struct Bad {
    const char* what;
    std::vector<glm::vec3> verts;
    std::vector<int> tris;
    const char* log;
  };
  const Bad bad[] = {
      {"index out of range", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3}, "mesh index out of range"},
      {"only slivers", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2}, "only degenerate triangles"},
      {"not whole triangles", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}, "not a multiple of 3"},
      {"NaN vertex", {{0, std::nanf(""), 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2}, "not a finite number"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    // The same collider held a good mesh before, so refusing the new data must also take the old
    // shape out of the world.
    mesh->SetMesh(b.verts, b.tris);
    Steps(1);
    EXPECT_FALSE(mesh->InWorld());
    // The log is not cleared between cases; each one looks for a text of its own.
    EXPECT_TRUE(rt.log().Contains(b.log));
  }
  // Ten values where a resolution of 9 needs 81.
  terrain->SetHeights(9, std::vector<float>(10, 0.0f));
  Steps(1);
  EXPECT_FALSE(terrain->InWorld());
  EXPECT_TRUE(rt.log().Contains("resolution x resolution"));
}

// A plain TEST, as the fixture would add a PhysicsWorld. With a current runtime but no physics
// module, queries answer that nothing is there.
TEST(QueriesWithoutAWorld, FindNothing) {
  Runtime rt(phys_test::QuietOptions());
  Runtime::Scope scope(rt);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 1.0f).empty());
}

}  // namespace
