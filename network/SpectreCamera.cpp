/*
 * Keeps a camera at a fixed offset from a watched object and turns it smoothly toward that object
 * or its ragdoll's root. Update first settles the point to watch, then the rotation, then the
 * position.
 */
#include "network/SpectreCamera.h"

#include "characters/RagdollReplace.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/runtime/MathUtil.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Transform.h"

namespace game {

void SpectreCamera::Active(bool active) {
  if (auto* camera = gameObject().GetComponent<eng::Camera>()) camera->SetEnabled(active);
  if (!audioList) audioList = gameObject().GetComponent<eng::AudioListener>();
  if (audioList) audioList->SetEnabled(active);
}

void SpectreCamera::Start() {
  if (!audioList) audioList = gameObject().GetComponent<eng::AudioListener>();
  LookAtPosition = transform().position() + transform().forward() * kLookAhead;
}

void SpectreCamera::Update() {
  lookAtSomething = false;
  if (eng::GameObject* target = LookAtObject.Get()) {
    lookAtSomething = true;
    if (!useragdoll) LookAtPosition = target->transform().position();
    if (auto* ragdoll = target->GetComponent<RagdollReplace>()) {
      useragdoll = true;
      if (eng::Rigidbody* root = ragdoll->RootRagdoll.Get()) LookAtPosition = root->transform().position();
    }
  }
  // Without a target object the camera neither turns nor moves, even if LookAtPosition was set.
  if (!lookAtSomething) return;
  const glm::vec3 toTarget = LookAtPosition - transform().position();
  // Standing on the point itself has no direction to look in; keep the current one.
  if (glm::dot(toTarget, toTarget) > 1e-8f) {
    const glm::quat look = eng::math::LookRotation(toTarget);
    // A 0.02 s frame covers 0.2 of the remaining turn; from 0.1 s up the clamp completes it
    // without overshooting.
    const float t = glm::clamp(kTurnRate * runtime().time().deltaTime, 0.0f, 1.0f);
    transform().SetRotation(eng::math::Slerp(transform().rotation(), look, t));
  }
  // The offset is added along world axes, so it doesn't turn with the target.
  transform().SetPosition(LookAtPosition + PositionOffset);
}

}  // namespace game
