#pragma once
// Player bodies with their own animation layers (upper body always armed, legs walking or still).
// They stay in the world when they die, to respawn.
#include <glm/gtc/quaternion.hpp>

#include "characters/CharacterSystem.h"

namespace game {

class PlayerCharacter : public CharacterSystem {
 public:
  VK_COMPONENT(PlayerCharacter)
  // Above this speed the legs play the walking layer.
  static constexpr float kWalkThreshold = 0.4f;

  bool ToggleFlashlight = false;
  eng::net::SyncVar<glm::quat> CameraRotation{glm::quat(1.0f, 0.0f, 0.0f, 0.0f)};

  void PlayMoveAnimation(float magnitude) override;
  void PlayAttackAnimation(bool attacking, int attacktype) override;
  void OnThisThingDead() override;

  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    CharacterSystem::Describe(t);
    t.Field("ToggleFlashlight", &PlayerCharacter::ToggleFlashlight);
    eng::net::Sync(t, "CameraRotation", &PlayerCharacter::CameraRotation, 1024u);
  }
};

}  // namespace game
