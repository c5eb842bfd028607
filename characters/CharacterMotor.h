#pragma once
// The physical walker a character drives: ground and air acceleration toward the wished velocity,
// gravity with a maximum fall speed, jumping, sliding down slopes too steep to stand on and riding
// moving platforms, all on the engine's capsule mover (CharacterController) of the same object.
//
//   motor->inputMoveDirection = wish;  // world space, metres per second (CharacterSystem::Move)
//   motor->inputJump = true;
//
// The body state (MovementIndex of the character) picks a MotorPreset: each update the capsule takes
// the preset's height, centre and radius, so crouching and lying shrink the body. The motor moves
// the body only while isEnabled (the character sets it for the bodies this device controls).
#include <vector>

#include <glm/vec3.hpp>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Types.h"

namespace eng {
class CharacterController;
}

namespace game {

struct MotorPreset {
  glm::vec3 Center{0.0f, 0.9f, 0.0f};
  float Height = 1.8f;
  float Redius = 0.3f;
  glm::vec3 FPSCamOffset{0.0f, 1.5f, 0.0f};

  static void Describe(auto& t) {
    t.Field("Center", &MotorPreset::Center);
    t.Field("Height", &MotorPreset::Height);
    t.Field("Redius", &MotorPreset::Redius);
    t.Field("FPSCamOffset", &MotorPreset::FPSCamOffset);
  }
};

struct CharacterMotorMovement {
  float maxGroundAcceleration = 30.0f;  // metres per second per second toward the wished velocity
  float maxAirAcceleration = 20.0f;
  float gravity = 10.0f;
  float maxFallSpeed = 20.0f;
  glm::vec3 velocity{0.0f};  // the body's velocity, metres per second

  static void Describe(auto& t) {
    t.Field("maxGroundAcceleration", &CharacterMotorMovement::maxGroundAcceleration);
    t.Field("maxAirAcceleration", &CharacterMotorMovement::maxAirAcceleration);
    t.Field("gravity", &CharacterMotorMovement::gravity);
    t.Field("maxFallSpeed", &CharacterMotorMovement::maxFallSpeed);
  }
};

struct CharacterMotorJumping {
  bool enabled = true;
  float baseHeight = 1.0f;  // metres reached by a jump

  static void Describe(auto& t) {
    t.Field("enabled", &CharacterMotorJumping::enabled);
    t.Field("baseHeight", &CharacterMotorJumping::baseHeight);
  }
};

struct CharacterMotorSliding {
  bool enabled = true;
  float slidingSpeed = 6.0f;  // metres per second down a slope too steep to stand on

  static void Describe(auto& t) {
    t.Field("enabled", &CharacterMotorSliding::enabled);
    t.Field("slidingSpeed", &CharacterMotorSliding::slidingSpeed);
  }
};

class CharacterMotor : public eng::Behaviour {
 public:
  VK_COMPONENT(CharacterMotor)
  // How far below the feet a platform is still "underfoot".
  static constexpr float kGroundProbe = 0.2f;

  bool canControl = true;   // input is read (a stunned or seated body keeps only gravity)
  bool isEnabled = true;    // the motor moves the body at all
  glm::vec3 inputMoveDirection{0.0f};
  bool inputJump = false;
  bool grounded = false;
  CharacterMotorMovement movement;
  CharacterMotorJumping jumping;
  CharacterMotorSliding sliding;
  bool movingPlatform = true;  // ride what the body stands on
  float boostMults = 1.0f;     // multiplier on the wished velocity
  bool climb = false;
  int layerMask = ~0;          // what the ground probe sees
  std::vector<game::MotorPreset> MotorPreset{game::MotorPreset{}};
  int PresetIndex = 0;         // set by the character from its body state

  // Drops the input: no jump and no wished movement.
  void Reset();
  // Climbing a ladder: straight up by speed × frame time, no gravity this frame.
  void Climb(float speed);
  // A push from outside (explosion, vehicle): leaves the ground with this velocity.
  void SetVelocitys(const glm::vec3& velocity);
  // The preset in use (the first one for an index out of range).
  const game::MotorPreset& CurrentPreset() const;
  eng::CharacterController* Controller() const;

  void Awake() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("canControl", &CharacterMotor::canControl);
    t.Field("isEnabled", &CharacterMotor::isEnabled);
    t.Field("movement", &CharacterMotor::movement);
    t.Field("jumping", &CharacterMotor::jumping);
    t.Field("sliding", &CharacterMotor::sliding);
    t.Field("movingPlatform", &CharacterMotor::movingPlatform);
    t.Field("boostMults", &CharacterMotor::boostMults);
    t.Field("layerMask", &CharacterMotor::layerMask);
    t.Field("MotorPreset", &CharacterMotor::MotorPreset);
  }

 private:
  void ApplyPreset();
  glm::vec3 WishedVelocity() const;
  void RideMovingPlatform();
  void ProbeGround();

  eng::Ref<eng::CharacterController> controller;
  eng::Ref<eng::GameObject> platform;  // what the body stood on last frame
  glm::vec3 platformLastPosition{0.0f};
  glm::vec3 groundNormal{0.0f, 1.0f, 0.0f};
  bool climbedThisFrame = false;
  int appliedPreset = -1;
};

}  // namespace game
