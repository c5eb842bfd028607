/*
 * This form lets a navigation agent do the walking and thinks only at intervals. Update plays the
 * idle sound each frame and, when the interval has passed, runs Decide, which reuses the base
 * class's search, wander and strike and then passes PositionTarget, stopping distance and speed to
 * the agent.
 */
#include "characters/AICharacterControllerNav.h"

#include <glm/geometric.hpp>

#include "characters/AIAuthority.h"
#include "characters/AIManager.h"
#include "characters/CharacterSystem.h"
#include "engine/physics/NavMeshAgent.h"
#include "engine/runtime/Runtime.h"

namespace game {

void AICharacterControllerNav::Start() {
  // The base part comes first because it finds the body, without which Update returns at once.
  AICharacterController::Start();
  navAgent = gameObject().GetComponent<eng::NavMeshAgent>();
  if (eng::NavMeshAgent* agent = navAgent.Get()) agent->AvoidancePriority = runtime().random().Range(0, 100);
  timeTmp = Now();
}

void AICharacterControllerNav::Update() {
  CharacterSystem* body = character.Get();
  if (!body) return;
  body->isServerControl = true;
  IdleSound();
  // The cadence first: it is the cheap test, and most frames it is all that is asked.
  if (AIUpdateRate > 0.0f && Now() - timeTmp < 1.0 / AIUpdateRate) return;
  if (!DecidesAI(*this) || !body->IsAlive) return;
  timeTmp = Now();
  Decide();
}

void AICharacterControllerNav::Decide() {
  CharacterSystem* body = character.Get();
  if (AIManager* manager = FindAIManager(runtime())) {
    body->isSeeAround = manager->IsPlayerAround(transform().position(), SyncDistance);
  }
  TurnToGoal();

  if (!ObjectTarget) {
    SearchTarget(false);
    Wander();
  } else {
    eng::GameObject* target = ObjectTarget.Get();
    PositionTarget = target->transform().position();
    const glm::vec3 toTarget = PositionTarget - transform().position();
    const float d = glm::length(toTarget);
    if (d > 0.0f) targetDirectiom = toTarget / d;
    // Here the countdown moves once per decision, so at 8 a second an aiTime of 80 lasts about ten
    // seconds.
    CountDown(100);
    // This is the same distance the agent is told to stop at below: 1.9 for a DistanceAttack of 2.
    if (d <= DistanceAttack - 0.1f) {
      if (aiState == 0 || BrutalMode) {
        Attack(targetDirectiom);
        runtime().log().Debug("Atacou");
        if (eng::NavMeshAgent* agent = navAgent.Get()) {
          agent->SetStopped(true);
          agent->ResetPath();
        }
      }
    } else if (d <= DistanceMoveTo) {
      TurnToGoal();
    } else {
      ObjectTarget = nullptr;
      if (aiState == 0) {
        // Leaving state 0 keeps Wander from choosing a new point at once, so the agent goes on to
        // the target's last place.
        aiState = 1;
        aiTime = runtime().random().Range(10, 500);
      }
    }
    if (TargetIsDead()) ObjectTarget = nullptr;
  }

  eng::NavMeshAgent* agent = navAgent.Get();
  if (!agent) return;
  eng::GameObject* target = ObjectTarget.Get();
  agent->StoppingDistance = (target && !target->activeInHierarchy()) ? kInactiveTargetStop : DistanceAttack - 0.1f;
  // Undoes the stop a strike may have made above, so the agent can follow its new destination.
  agent->SetStopped(false);
  agent->SetDestination(PositionTarget);
  agent->Speed = body->GetCurrentMoveSpeed();
}

}  // namespace game
