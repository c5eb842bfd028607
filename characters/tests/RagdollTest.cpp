// A dead body freezes once it has lain still for DisableDelay seconds: bodies turn kinematic,
// colliders and the freezer itself go.
#include <gtest/gtest.h>

#include "characters/RagdollReplace.h"
#include "characters/tests/DamageMatch.h"

namespace game {
namespace {

using namespace game::testing;

// The pointers are raw, and the freezer deletes itself, so the tests watch it through a Ref taken
// before time runs.
struct Ragdoll {
  eng::GameObject* root;
  eng::Rigidbody* torso;
  RagdollReplace* freezer;
};

// Gravity is off so that the torso lies still without a floor under it. The arm has a collider but
// no rigidbody of its own, so removing colliders has to reach every child, not just the bodies.
Ragdoll MakeRagdoll(eng::Runtime& rt) {
  eng::GameObject* root = rt.CreateObject("Corpse");
  eng::GameObject* torso = rt.CreateObject("Torso", &root->transform());
  torso->AddComponent<eng::BoxCollider>();
  auto* body = torso->AddComponent<eng::Rigidbody>();
  body->UseGravity = false;
  body->ApplySettings();
  eng::GameObject* arm = rt.CreateObject("Arm", &torso->transform());
  arm->AddComponent<eng::SphereCollider>();
  auto* freezer = root->AddComponent<RagdollReplace>();
  freezer->DisableDelay = 1.0f;
  return {root, body, freezer};
}

TEST(Ragdoll, FreezesAfterTheDelayOnceTheRootIsStill) {
  DamageMatch match(false);
  Ragdoll doll = MakeRagdoll(match.host->rt);
  // No frame has run yet, so the root body is already found while the component is being added.
  EXPECT_EQ(doll.freezer->RootRagdoll.Get(), doll.torso) << "the first body part found";
  eng::Ref<RagdollReplace> freezer(doll.freezer);

  match.RunFor(0.9f);
  EXPECT_TRUE(freezer);
  EXPECT_FALSE(doll.torso->IsKinematic);
  // 0.9 + 0.2 is 1.1 s, just past the delay of 1 s.
  match.RunFor(0.2f);
  EXPECT_FALSE(freezer) << "it removes itself";
  EXPECT_TRUE(doll.torso->IsKinematic);
  EXPECT_TRUE(doll.root->GetComponentsInChildren<eng::Collider>(true).empty());
}

TEST(Ragdoll, WaitsWhileTheRootStillMoves) {
  DamageMatch match(false);
  Ragdoll doll = MakeRagdoll(match.host->rt);
  eng::Ref<RagdollReplace> freezer(doll.freezer);
  doll.torso->SetVelocity({1, 0, 0});
  // The delay of 1 s is long over here, so only the movement holds the freezer back.
  match.RunFor(1.5f);
  EXPECT_TRUE(freezer);
  EXPECT_FALSE(doll.torso->IsKinematic);
  doll.torso->SetVelocity({0, 0, 0});
  // Two steps are enough after the stop: the delay is not counted again from the moment the body
  // comes to rest.
  match.Step(2);
  EXPECT_FALSE(freezer);

  // With no body part at all it freezes as soon as the delay is over.
  eng::GameObject* bare = match.host->rt.CreateObject("Bare");
  // A collider without a rigidbody leaves no root whose speed could be waited for.
  bare->AddComponent<eng::BoxCollider>();
  eng::Ref<RagdollReplace> bareFreezer(bare->AddComponent<RagdollReplace>());
  bareFreezer->DisableDelay = 0.5f;
  match.RunFor(0.6f);
  EXPECT_FALSE(bareFreezer);
  EXPECT_EQ(bare->GetComponent<eng::Collider>(), nullptr);
}

}  // namespace
}  // namespace game
