#pragma once
// The spectator camera: while the local player is dead it hangs behind and above the point it was
// told to watch, turning toward it; when a dead body is made it follows the body (or its ragdoll's
// root part as it tumbles).
#include <glm/vec3.hpp>

#include "characters/DamageSeams.h"
#include "engine/audio/AudioListener.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace eng {
class Camera;
}

namespace game {

class SpectreCamera : public eng::Behaviour, public SpectatorTarget {
 public:
  VK_COMPONENT(SpectreCamera)
  // Share of the remaining turn done per second of frame time.
  static constexpr float kTurnRate = 10.0f;
  static constexpr float kLookAhead = 10.0f;

  glm::vec3 LookAtPosition{0.0f};
  glm::vec3 PositionOffset{0.0f, 2.0f, 3.0f};
  eng::Ref<eng::GameObject> LookAtObject;
  bool useragdoll = false;
  bool lookAtSomething = false;
  eng::Ref<eng::AudioListener> audioList;

  // Switches its camera (and the listener with it, so the spectator hears what it sees).
  void Active(bool active);
  void LookingAt(const glm::vec3& position) { LookAtPosition = position; }
  void LookingAtObject(eng::GameObject& obj) override { LookAtObject = &obj; }

  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("LookAtPosition", &SpectreCamera::LookAtPosition);
    t.Field("PositionOffset", &SpectreCamera::PositionOffset);
    t.Field("LookAtObject", &SpectreCamera::LookAtObject);
    t.Field("useragdoll", &SpectreCamera::useragdoll);
    t.Field("audioList", &SpectreCamera::audioList);
  }
};

}  // namespace game
