/*
 * Moves a character's capsule once per frame from the stored input, combining acceleration,
 * gravity, jumps, sliding and platform motion into one velocity. Update first fits the capsule to
 * the chosen preset, then carries the body along with its platform, then moves it by its own
 * velocity. It ends by probing the ground, and the platform and normal found there feed the next
 * frame. Climb and SetVelocitys act between updates by changing the state that Update reads.
 */
#include "characters/CharacterMotor.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"

namespace game {

namespace {

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

const game::MotorPreset& CharacterMotor::CurrentPreset() const {
  static const game::MotorPreset kDefault{};
  if (MotorPreset.empty()) return kDefault;
  if (PresetIndex < 0 || PresetIndex >= static_cast<int>(MotorPreset.size())) return MotorPreset.front();
  return MotorPreset[static_cast<size_t>(PresetIndex)];
}

eng::CharacterController* CharacterMotor::Controller() const { return controller.Get(); }

void CharacterMotor::Awake() { controller = gameObject().GetComponent<eng::CharacterController>(); }

void CharacterMotor::Reset() {
  inputJump = false;
  inputMoveDirection = glm::vec3(0.0f);
}

// The rise happens at once, while climbedThisFrame tells the next Update to leave out gravity. A
// ladder therefore has to call this every frame: the first Update without a call clears climb.
void CharacterMotor::Climb(float speed) {
  climb = true;
  climbedThisFrame = true;
  const glm::vec3 rise(0.0f, speed * runtime().time().deltaTime, 0.0f);
  if (!Finite(rise)) return;
  if (eng::CharacterController* cc = Controller()) {
    cc->Move(rise);
  } else {
    transform().SetPosition(transform().position() + rise);
  }
  movement.velocity.y = 0.0f;
}

void CharacterMotor::SetVelocitys(const glm::vec3& velocity) {
  if (!Finite(velocity)) {
    runtime().log().Warning("CharacterMotor: an outside velocity that is not finite was refused");
    return;
  }
  // Without this the next Update would take the grounded branch and overwrite the upward part of
  // the push.
  grounded = false;
  movement.velocity = velocity;
  platform.Reset();
  gameObject().SendMessage("OnExternalVelocity");
}

void CharacterMotor::ApplyPreset() {
  eng::CharacterController* cc = Controller();
  if (!cc) return;
  // Same fallback to the first entry as CurrentPreset, so the remembered index matches the preset
  // applied.
  const int index = (PresetIndex >= 0 && PresetIndex < static_cast<int>(MotorPreset.size())) ? PresetIndex : 0;
  if (index == appliedPreset) return;
  const game::MotorPreset& p = CurrentPreset();
  // A preset with a negative or missing size would make a capsule the physics cannot build.
  if (!(p.Height > 0.0f) || !(p.Redius > 0.0f) || !Finite(p.Center)) {
    runtime().log().Warning("CharacterMotor: body preset " + std::to_string(index) + " has no usable size");
    // Remembered even though it was refused, so the warning comes once per change and not every
    // frame; the capsule keeps its former shape.
    appliedPreset = index;
    return;
  }
  cc->SetShape(p.Height, p.Redius, p.Center);
  appliedPreset = index;
}

glm::vec3 CharacterMotor::WishedVelocity() const {
  if (!canControl || !Finite(inputMoveDirection)) return glm::vec3(0.0f);
  const float boost = std::isfinite(boostMults) ? boostMults : 1.0f;
  return glm::vec3(inputMoveDirection.x, 0.0f, inputMoveDirection.z) * boost;
}

// Carries the body by the platform's change of position since the last probe; a platform's
// rotation is not followed.
void CharacterMotor::RideMovingPlatform() {
  eng::GameObject* ground = platform.Get();
  if (!movingPlatform || !ground) return;
  const glm::vec3 now = ground->transform().position();
  const glm::vec3 delta = now - platformLastPosition;
  platformLastPosition = now;
  if (glm::dot(delta, delta) > 0.0f && Controller()) Controller()->Move(delta);
}

void CharacterMotor::ProbeGround() {
  platform.Reset();
  groundNormal = glm::vec3(0.0f, 1.0f, 0.0f);
  auto* physics = runtime().GetModule<eng::PhysicsWorld>();
  eng::CharacterController* cc = Controller();
  if (!physics || !cc) return;
  const glm::vec3 feet = transform().position() + cc->Center - glm::vec3(0.0f, cc->Height * 0.5f, 0.0f);
  // The ray starts one radius above the feet and reaches kGroundProbe below them: with radius 0.3
  // it is 0.5 long.
  const glm::vec3 origin = feet + glm::vec3(0.0f, cc->Radius, 0.0f);
  float nearest = cc->Radius + kGroundProbe;
  for (const eng::RaycastHit& hit :
       physics->RaycastAll(origin, glm::vec3(0.0f, -1.0f, 0.0f), nearest, layerMask, eng::QueryTriggers::Ignore)) {
    // Keeps the closest hit whatever order they arrive in, and skips the body's own capsule.
    if (hit.collider.Get() == cc || !hit.gameObject || hit.distance > nearest) continue;
    nearest = hit.distance;
    groundNormal = hit.normal;
    platform = hit.gameObject;
  }
  if (platform) platformLastPosition = platform->transform().position();
}

void CharacterMotor::Update() {
  ApplyPreset();
  eng::CharacterController* cc = Controller();
  const float dt = runtime().time().deltaTime;
  const bool climbed = climbedThisFrame;
  // Consumed before the early return, so a climb does not linger while the motor is off.
  climbedThisFrame = false;
  if (!climbed) climb = false;
  if (!cc || !isEnabled || !cc->IsActiveAndEnabled() || !(dt > 0.0f)) return;

  RideMovingPlatform();

  // Horizontal: accelerate toward the wished velocity, less sharply in the air.
  glm::vec3 flat(movement.velocity.x, 0.0f, movement.velocity.z);
  const glm::vec3 change = WishedVelocity() - flat;
  const float maxChange = (grounded ? movement.maxGroundAcceleration : movement.maxAirAcceleration) * dt;
  const float changeLength = glm::length(change);
  // At 30 acceleration and a 0.02 s frame the limit is 0.6, so a wished change of 3 is scaled by
  // 0.2.
  flat += (changeLength > maxChange && changeLength > 0.0f) ? change * (maxChange / changeLength) : change;

  // Ground too steep to stand on: the body slides down it whatever the input says.
  const float steepness = glm::degrees(std::acos(std::clamp(groundNormal.y, -1.0f, 1.0f)));
  if (sliding.enabled && platform && steepness > cc->SlopeLimit) {
    const glm::vec3 downhill(groundNormal.x, 0.0f, groundNormal.z);
    if (glm::length(downhill) > 0.0f) flat = glm::normalize(downhill) * sliding.slidingSpeed;
  }

  // Vertical: gravity up to the fall limit, a jump from the ground, nothing while climbing.
  float vertical = movement.velocity.y;
  if (climbed) {
    vertical = 0.0f;
  } else if (grounded) {
    vertical = -movement.gravity * dt;  // keeps the feet pressed on the ground down slopes
    if (canControl && inputJump && jumping.enabled && jumping.baseHeight > 0.0f) {
      // Launch speed that gravity uses up at baseHeight: gravity 10 and height 1 give about 4.47.
      vertical = std::sqrt(2.0f * movement.gravity * jumping.baseHeight);
    }
  } else {
    vertical = std::max(vertical - movement.gravity * dt, -movement.maxFallSpeed);
  }

  const unsigned flags = cc->Move((flat + glm::vec3(0.0f, vertical, 0.0f)) * dt);
  grounded = cc->isGrounded();
  if ((flags & eng::kCollidedAbove) && vertical > 0.0f) vertical = 0.0f;  // head against a ceiling
  if (grounded && vertical < 0.0f) vertical = 0.0f;
  const glm::vec3 moved = cc->velocity();
  // Horizontal speed comes from the controller's report after the move, while the vertical part is
  // the one computed here.
  movement.velocity = glm::vec3(moved.x, vertical, moved.z);
  ProbeGround();
}

}  // namespace game
