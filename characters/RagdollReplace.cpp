/*
 * Polls the root body's speed once a delay has passed, then freezes the ragdoll.
 */
#include "characters/RagdollReplace.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace game {

void RagdollReplace::Awake() {
  timeTemp = runtime().time().time;
  if (!RootRagdoll) RootRagdoll = gameObject().GetComponentInChildren<eng::Rigidbody>(true);
}

void RagdollReplace::Update() {
  if (runtime().time().time - timeTemp < DisableDelay) return;
  eng::Rigidbody* root = RootRagdoll.Get();
  // Without a root there is no speed to wait for, so the delay alone decides.
  if (!root || root->speed() <= kRestSpeed) Freeze();
}

void RagdollReplace::Freeze() {
  // Kinematic first: a body still simulated without colliders would fall through the ground.
  for (eng::Rigidbody* body : gameObject().GetComponentsInChildren<eng::Rigidbody>(true)) body->SetKinematic(true);
  for (eng::Collider* collider : gameObject().GetComponentsInChildren<eng::Collider>(true)) runtime().Destroy(collider);
  runtime().Destroy(this);
}

}  // namespace game
