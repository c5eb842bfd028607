// Explosions: everything along the ray to each collider in range is pushed and hit, nearest first,
// on every machine where the explosion exists; the explosion goes after its duration.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "characters/Explosion.h"
#include "characters/tests/DamageMatch.h"

namespace game {
namespace {

using namespace game::testing;

// Sets off explosions on a host and checks what colliders in a row receive there and on a
// connected client. HitRecorder components append to the HitLog of their own runtime, so the
// machines' logs stay separate and can be held against one expected list. The first test also
// checks the push, the ray geometry and the blast's removal; the second reads the damage from the
// health left on two crates.
struct HitLog {
  std::vector<std::string> order;
  std::vector<DamagePackage> packs;
};

class HitRecorder : public eng::Behaviour {
 public:
  VK_COMPONENT(HitRecorder)
  void OnHit(const DamagePackage& pack) {
    auto& log = runtime().State<HitLog>();
    log.order.push_back(gameObject().name);
    log.packs.push_back(pack);
  }
  static void Describe(auto& t) { t.Method("OnHit", &HitRecorder::OnHit); }
};

// Three boxes in a row along +X; the far one is a free body.
eng::Rigidbody* MakeBoxes(eng::Runtime& rt) {
  eng::Rigidbody* free = nullptr;
  const char* names[] = {"A", "B", "C"};
  for (int i = 0; i < 3; ++i) {
    eng::GameObject* box = rt.CreateObject(names[i]);
    // Centres land at x = 2, 4 and 6, so C, half a unit deep on either side, has its near face at
    // 5.5.
    box->transform().SetPosition({2.0f * static_cast<float>(i + 1), 0, 0});
    box->AddComponent<eng::BoxCollider>();
    box->AddComponent<HitRecorder>();
    if (i == 2) {
      free = box->AddComponent<eng::Rigidbody>();
      // Without gravity the body stays in line with the ray, and sideways speed can be put down to
      // the blast.
      free->UseGravity = false;
      free->ApplySettings();
    }
  }
  return free;
}

TEST(ExplosionHits, RaysThroughThreeBoxesNearestFirstOnEveryMachine) {
  eng::RegisterType<HitRecorder>();
  DamageMatch match;
  // The boxes are built in both runtimes and not spawned over the network, so the client's hits
  // and push come from its own copy of the explosion.
  eng::Rigidbody* hostBody = MakeBoxes(match.host->rt);
  eng::Rigidbody* clientBody = MakeBoxes(match.client->rt);
  match.Step();

  eng::GameObject* blast = nullptr;
  {
    eng::Runtime::Scope scope(match.host->rt);
    blast = match.host->rt.Instantiate(match.host->rt.templates().Find(kExplosion), {0, 0, 0}, glm::quat(1, 0, 0, 0));
    auto* explosion = blast->GetComponent<Explosion>();
    // Set before Spawn, since both machines' packages must carry this ID.
    explosion->OwnerID = 7;
    explosion->OwnerTeam = 2;
    explosion->IgnoreTeam = true;
    match.host->net->Spawn(*blast);
  }
  // Taken while the object is alive; it turns false once the blast is destroyed, when the raw
  // pointer may no longer be used.
  eng::Ref<eng::GameObject> hostBlast(blast);
  match.Step(3);

  // The ray to A meets A, the ray to B meets A and B, the ray to C meets all three: 1 + 2 + 3 = 6
  // hits.
  const std::vector<std::string> expected = {"A", "A", "B", "A", "B", "C"};
  for (Device* device : {match.host.get(), match.client.get()}) {
    SCOPED_TRACE(device->rt.options().deviceName);
    const HitLog& log = device->rt.State<HitLog>();
    EXPECT_EQ(log.order, expected);
    // Stops here on a mismatch, because back() on an empty list is undefined.
    ASSERT_EQ(log.packs.size(), expected.size());
    const DamagePackage& last = log.packs.back();
    EXPECT_EQ(last.Damage, 40);
    EXPECT_EQ(last.ID, 7);
    EXPECT_NEAR(last.Direction.x, 50.0f, 1e-3f) << "unit direction times the force";
    EXPECT_NEAR(last.Position.x, 5.5f, 1e-3f) << "the hit point on C's near face";
    EXPECT_NEAR(last.Normal.x, -1.0f, 1e-3f);
  }
  // Only the client's copy has IgnoreTeam from the template (false); the host's was set to true.
  EXPECT_EQ(match.host->rt.State<HitLog>().packs.back().Team, 2);
  EXPECT_EQ(match.client->rt.State<HitLog>().packs.back().Team, 0);
  EXPECT_GT(hostBody->velocity().x, 0.0f) << "the free body is thrown away from the blast";
  EXPECT_GT(clientBody->velocity().x, 0.0f);

  match.RunFor(3.1f);
  EXPECT_FALSE(hostBlast);
  EXPECT_EQ(match.client->CountObjects("TestExplosion"), 0);
  EXPECT_EQ(match.host->rt.State<HitLog>().order.size(), expected.size()) << "it explodes once";
}

TEST(ExplosionHits, ItHurtsWhatItHitsThroughTheirHitZones) {
  DamageMatch match(false);
  DamageProbe& near = match.SpawnCrate({3, -0.5f, 0});  // its Body zone sits at height 0
  DamageProbe& far = match.SpawnCrate({6, -0.5f, 0});
  {
    eng::Runtime::Scope scope(match.host->rt);
    eng::GameObject* blast =
        match.host->rt.Instantiate(match.host->rt.templates().Find(kExplosion), {0, 0, 0}, glm::quat(1, 0, 0, 0));
    match.host->net->Spawn(*blast);
  }
  match.Step(2);
  // From 100 health at 40 a hit, the near crate loses 80 and the far one 40.
  EXPECT_EQ(near.HP.Get(), 20) << "hit on its own ray and on the ray to the far crate";
  EXPECT_EQ(far.HP.Get(), 60);
}

}  // namespace
}  // namespace game
