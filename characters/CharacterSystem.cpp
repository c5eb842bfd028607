// The body itself: creation, walking and body states, and the synchronisation of position and
// heading. The messages it exchanges (pick-ups, chat, spawn, attacks) are in CharacterMessages.cpp.
#include "characters/CharacterSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "characters/CharacterMotor.h"
#include "characters/CharacterSeams.h"
#include "characters/HumanCharacter.h"
#include "engine/anim/Animator.h"
#include "engine/net/NetworkSystem.h"
#include "engine/physics/CharacterController.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/KeyValueStore.h"
#include "items/CharacterInventory.h"

namespace game {

namespace {

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The rotation with its heading (degrees about the vertical) replaced.
glm::quat WithHeading(const glm::quat& rotation, float headingDegrees) {
  // Turn about the vertical by the difference of headings: pitch and roll stay as they are.
  const glm::vec3 forward = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
  const float currentYaw = glm::degrees(std::atan2(forward.x, forward.z));
  const glm::quat turn = glm::angleAxis(glm::radians(headingDegrees - currentYaw), glm::vec3(0.0f, 1.0f, 0.0f));
  return glm::normalize(turn * rotation);
}

}  // namespace

double CharacterSystem::Now() const { return runtime().time().time; }

float CharacterSystem::CurrentHeading() const {
  const glm::vec3 forward = transform().rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
  return glm::degrees(std::atan2(forward.x, forward.z));
}

int CharacterSystem::OwnerConnection() const { return identity() ? connectionToClient() : -1; }

// ---- creation -------------------------------------------------------------------------------------

void CharacterSystem::Awake() { SetupAwake(); }

void CharacterSystem::SetupAwake() {
  const glm::vec3 position = transform().position();
  const float heading = CurrentHeading();
  positionSync.SetRaw(position);
  rotationYSync.SetRaw(heading);
  positionSyncTmp = positionLastTrip = positionLate = positionInterpolate = previousPosition = position;
  rotationYSyncTmp = heading;
  rotationInterpolate = transform().rotation();
  timeLastTrip = timeTmpsending = Now();

  Motor = gameObject().GetComponent<CharacterMotor>();
  controller = gameObject().GetComponent<eng::CharacterController>();
  if (!Audiosource) Audiosource = gameObject().GetComponent<eng::AudioSource>();
  animator = gameObject().GetComponentInChildren<eng::Animator>(true);
  rayActive = gameObject().GetComponentInChildren<CharacterRays>(true);
  inventory = gameObject().GetComponent<CharacterInventory>();
  spdMovAtkMult = 1.0f;
  // A player's damage bonus is its own bought one, which the host puts on with ApplyUpgrades.
}

void CharacterSystem::ApplyUpgrades(const BodyUpgrades& upgrades) {
  // Also before the body is spawned: the host sets it up, then hands it out.
  auto* net = runtime().GetModule<eng::net::NetworkSystem>();
  if (!net || !net->isServer()) return;
  BoughtVida = static_cast<uint8_t>(upgrades.Vida);
  BoughtVelocidade = upgrades.Velocidade;
  BoughtDamage = upgrades.Damage;
  Dano = upgrades.Damage;
  HPmax = BoughtVida.Get();
  HP = HPmax;
}

// ---- every frame ----------------------------------------------------------------------------------

void CharacterSystem::Update() {
  UpdateFunction();
  DamageManager::Update();  // hit points never above the maximum
}

void CharacterSystem::UpdateFunction() {
  currentSendingRate = SendRate;
  // The layer says which body is this device's player; a user id is only what a client claims.
  IsMine = isLocalPlayer() && !IsAIBody();
  if (!isSeeAround && IsAIBody()) currentSendingRate = FarSendRate;
  UpdatePosition();
  MoveAnimation();
}

void CharacterSystem::UpdatePosition() {
  if (CharacterMotor* motor = Motor.Get()) {
    motor->PresetIndex = MovementIndex.Get();
    motor->isEnabled = IsMine || isServerControl;
  }
  if (SynTransfrom) {
    OnTransformSyn();
    SendTransform();
    const bool remotePlayer = !IsMine && !IsAIBody();
    // Off the network (a game without the layer) the AI body is moved here, not trailed.
    const bool aiOnClient = IsAIBody() && isClient() && !isServer();
    if (remotePlayer || aiOnClient) Interpolate();
  }

  CharacterMotor* motor = Motor.Get();
  const float dt = runtime().time().deltaTime;
  if (motor && motor->enabled() && motor->isEnabled) {
    MoveVelocity = motor->movement.velocity;
  } else if (dt > 0.0f) {
    const glm::vec3 position = transform().position();
    const glm::vec3 v = (position - previousPosition) / dt;
    previousPosition = position;
    MoveVelocity = glm::mix(MoveVelocity, glm::vec3(v.x, 0.0f, v.z), std::min(1.0f, dt * 30.0f));
  }
}

void CharacterSystem::OnTransformSyn() {
  if (positionSync.Get() == positionSyncTmp && rotationYSync.Get() == rotationYSyncTmp) return;
  const double now = Now();
  positionLate = positionLastTrip;
  latencyTime = static_cast<float>(now - timeLastTrip);
  timeLastTrip = now;
  positionLastTrip = positionSync.Get();
  positionInterpolate = transform().position();
  rotationInterpolate = transform().rotation();
  positionSyncTmp = positionSync.Get();
  rotationYSyncTmp = rotationYSync.Get();
}

void CharacterSystem::SendTransform() {
  // A rate of zero (or less, or not a number) in the scene data means this body does not send.
  if (!(currentSendingRate > 0.0f)) return;
  const double now = Now();
  if (now - timeTmpsending <= 1.0 / currentSendingRate) return;
  const bool authority = (IsAlive && IsMine) || (IsAIBody() && isServer());
  if (authority) Command(&CharacterSystem::CmdUpdateTransform, transform().position(), CurrentHeading());
  timeTmpsending = now;
}

void CharacterSystem::Interpolate() {
  if (transform().parent()) return;  // seated in a vehicle: the seat places the body
  // Two samples in the same instant (or the very first) would divide by zero: go straight to it.
  float t = latencyTime > 0.0f ? static_cast<float>((Now() - timeLastTrip) / latencyTime) : 1.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  positionInterpolate = glm::mix(positionLate, positionSync.Get(), t);
  transform().SetPosition(glm::mix(transform().position(), positionInterpolate, kEase));
  const glm::quat current = transform().rotation();
  rotationInterpolate = glm::slerp(current, WithHeading(current, rotationYSync.Get()), t);
  transform().SetRotation(glm::normalize(glm::slerp(current, rotationInterpolate, kEase)));
}

void CharacterSystem::MoveAnimation() {
  if (transform().parent()) {
    MoveVelocity = glm::vec3(0.0f);
    PlayMoveAnimation(0.0f);
    return;
  }
  CharacterMotor* motor = Motor.Get();
  if (!motor || motor->grounded) PlayMoveAnimation(glm::length(MoveVelocity));
}

// ---- walking and body states ----------------------------------------------------------------------

float CharacterSystem::GetCurrentMoveSpeed() {
  if (MovementPreset.empty()) {
    if (!warnedNoPresets) runtime().log().Warning("CharacterSystem \"" + gameObject().name + "\": no body states, so no walking");
    warnedNoPresets = true;
    return 0.0f;
  }
  if (MovementIndex.Get() >= MovementPreset.size()) MovementIndex = 0;
  BodyStatePreset& preset = MovementPreset[MovementIndex.Get()];
  if (gameObject().CompareTag("Player") && BoughtVelocidade.Get() >= 0.0f) {
    // The owner's bought speed, the same on every machine; without one the preset's own speeds.
    preset.MoveSpeed = BoughtVelocidade.Get();
    preset.MoveSpeedMax = preset.MoveSpeed + 0.5f;
  }
  CurrentMoveSpeed = Sprint ? preset.MoveSpeedMax : preset.MoveSpeed;
  CurrentMoveSpeedMax = preset.MoveSpeedMax;
  return CurrentMoveSpeed;
}

void CharacterSystem::MoveTo(const glm::vec3& dir) { Move(dir * GetCurrentMoveSpeed() * spdMovAtkMult); }

void CharacterSystem::Move(const glm::vec3& directionVector) {
  CharacterMotor* motor = Motor.Get();
  if (!motor || !motor->IsActiveAndEnabled()) return;
  if (!Finite(directionVector)) return;
  motor->inputMoveDirection = directionVector;
}

void CharacterSystem::MoveToPosition(const glm::vec3& position) {
  if (!Finite(position)) return;
  glm::vec3 d = position - transform().position();
  const float length = glm::length(d);
  if (length > 1.0f) d /= length;
  d.y = 0.0f;
  const float magnitude = glm::length(d);
  if (magnitude <= 0.0f) {
    Move(glm::vec3(0.0f));
    return;
  }
  const glm::vec3 unit = d / magnitude;
  Move(unit * GetCurrentMoveSpeed() * magnitude * spdMovAtkMult);
  const glm::quat facing = glm::quatLookAtLH(unit, glm::vec3(0.0f, 1.0f, 0.0f));
  const float factor = std::clamp(runtime().time().deltaTime * magnitude, 0.0f, 1.0f);
  transform().SetRotation(glm::normalize(glm::slerp(transform().rotation(), facing, factor)));
}

void CharacterSystem::Sit() {
  CharacterMotor* motor = Motor.Get();
  if (motor && motor->grounded) Sit(static_cast<uint8_t>(MovementIndex.Get() + 1));
}

void CharacterSystem::Sit(uint8_t state) { Command(&CharacterSystem::CmdChangeState, state); }

void CharacterSystem::CmdChangeState(uint8_t state) {
  MovementIndex = state;
  if (MovementIndex.Get() >= MovementPreset.size()) MovementIndex = 0;
}

// ---- placing --------------------------------------------------------------------------------------

void CharacterSystem::Place(const glm::vec3& position) {
  transform().SetPosition(position);
  positionSync = position;
  rotationYSync = CurrentHeading();
  // Start the trail here, so a remote copy does not glide in from where the body was before.
  positionSyncTmp = positionLastTrip = positionLate = positionInterpolate = previousPosition = position;
  rotationYSyncTmp = rotationYSync.Get();
}

float CharacterSystem::DistanceFromBody(const glm::vec3& point) const {
  return std::min(glm::length(point - transform().position()), glm::length(point - positionSync.Get()));
}

float CharacterSystem::TopSpeed() const {
  float top = 0.0f;
  for (const BodyStatePreset& p : MovementPreset) {
    if (std::isfinite(p.MoveSpeedMax)) top = std::max(top, p.MoveSpeedMax);
  }
  if (BoughtVelocidade.Get() >= 0.0f && std::isfinite(BoughtVelocidade.Get())) {
    top = std::max(top, BoughtVelocidade.Get() + 0.5f);  // as GetCurrentMoveSpeed gives it
  }
  return top;
}

float CharacterSystem::BodySlack(float base) const {
  constexpr double kMaxTrip = 1.0;
  const double trip = std::min(kMaxTrip, CommandSenderRoundTrip());
  const double interval = SendRate > 0.0f && std::isfinite(SendRate) ? 1.0 / SendRate : 1.0;
  return base + TopSpeed() * static_cast<float>(std::min(1.0, interval) + trip);
}

bool CharacterSystem::AcceptFinite(const char* command, const glm::vec3& v) const {
  if (Finite(v)) return true;
  // From a client no honest device sends it: counted with the dropped input.
  if (FromRemoteClient()) return Refuse(command, "a value that is not finite");
  runtime().log().Warning(std::string(command) + " refused on \"" + gameObject().name + "\": a value that is not finite");
  return false;
}

}  // namespace game
