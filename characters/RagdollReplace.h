#pragma once
// Freezes a dead body once it has settled: after DisableDelay seconds, when its root part has (almost)
// stopped, every body part turns kinematic and loses its colliders, so a field of corpses costs the
// physics nothing.
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Types.h"

namespace game {

class RagdollReplace : public eng::Behaviour {
 public:
  VK_COMPONENT(RagdollReplace)
  // At or below this speed (metres per second) the root counts as at rest.
  static constexpr float kRestSpeed = 0.01f;

  float DisableDelay = 5.0f;
  eng::Ref<eng::Rigidbody> RootRagdoll;
  double timeTemp = 0.0;

  void Awake() override;
  void Update() override;
  // Makes every body kinematic and removes every collider under the object, then this component.
  void Freeze();

  static void Describe(auto& t) {
    t.Field("DisableDelay", &RagdollReplace::DisableDelay);
    t.Field("RootRagdoll", &RagdollReplace::RootRagdoll);
  }
};

}  // namespace game
