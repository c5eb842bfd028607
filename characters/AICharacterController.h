#pragma once
// The host's mind of a zombie or animal that walks straight at its goal through the character
// motor, jumping over what blocks it. It wanders around where it started, takes the nearest living
// target carrying one of TargetTag, chases it within DistanceMoveTo and strikes it with the body's
// natural attack, at most once every AttackDelay. Clients only play its idle sounds.
// AICharacterControllerNav (its own file) shares the target choice and the strike but steers with a
// navigation-mesh agent.
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class AIManager;
class CharacterSystem;

class AICharacterController : public eng::Behaviour {
 public:
  VK_COMPONENT(AICharacterController)

  std::vector<std::string> TargetTag{"Player"};
  eng::Ref<eng::GameObject> ObjectTarget;
  glm::vec3 PositionTarget{0.0f};
  eng::Ref<CharacterSystem> character;
  float DistanceAttack = 2.0f;
  float DistanceMoveTo = 20.0f;
  float TurnSpeed = 10.0f;
  bool BrutalMode = false;
  bool RushMode = false;
  float PatrolRange = 10.0f;
  glm::vec3 positionTemp{0.0f};
  int aiTime = 0;
  int aiState = 0;  // 0 strikes when in range; 1-3 only chase (unless BrutalMode)
  double attackTemp = 0.0;
  float AttackDelay = 0.5f;
  float IdleSoundDelay = 10.0f;
  double jumpTemp = 0.0;
  float jumpTime = 0.0f;
  double soundTime = 0.0;
  float soundTimeDuration = 0.0f;
  int JumpRate = 20;
  glm::vec3 targetDirectiom{0.0f};

  // Strikes with the natural attack when AttackDelay has passed since the last strike.
  void Attack(const glm::vec3& direction);
  void AIDoAttack();

  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("TargetTag", &AICharacterController::TargetTag);
    t.Field("DistanceAttack", &AICharacterController::DistanceAttack);
    t.Field("DistanceMoveTo", &AICharacterController::DistanceMoveTo);
    t.Field("TurnSpeed", &AICharacterController::TurnSpeed);
    t.Field("BrutalMode", &AICharacterController::BrutalMode);
    t.Field("RushMode", &AICharacterController::RushMode);
    t.Field("PatrolRange", &AICharacterController::PatrolRange);
    t.Field("AttackDelay", &AICharacterController::AttackDelay);
    t.Field("IdleSoundDelay", &AICharacterController::IdleSoundDelay);
    t.Field("JumpRate", &AICharacterController::JumpRate);
    t.Method("AIDoAttack", &AICharacterController::AIDoAttack);
  }

 protected:
  double Now() const;
  void IdleSound();
  void TurnToGoal();
  // Looks for the nearest living target; `clearOnDead` drops the current one when a candidate has no
  // living damage model (the walking form).
  void SearchTarget(bool clearOnDead);
  void Wander();
  void NewWanderPoint();
  // The countdown of the engaged state: a new state when it runs out.
  void CountDown(int maxTime);
  bool TargetIsDead() const;
  bool Strike();  // the delay-gated natural attack; true when it struck
};

}  // namespace game
