/*
 * On a device that may decide for the body, a living body turns to its goal each frame, probes for
 * an obstacle to jump, then either searches and wanders or chases and strikes, and finally walks
 * towards PositionTarget. Whether ObjectTarget is set picks the branch, while aiState and aiTime
 * carry over from one branch to the other. Start must run before the rest, since it finds the body
 * and fixes both the patrol centre and the timers.
 */
#include "characters/AICharacterController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "characters/AIAuthority.h"
#include "characters/AIManager.h"
#include "characters/CharacterMotor.h"
#include "characters/CharacterSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/runtime/Runtime.h"

namespace game {

double AICharacterController::Now() const { return runtime().time().time; }

void AICharacterController::Start() {
  character = gameObject().GetComponent<CharacterSystem>();
  positionTemp = transform().position();
  aiState = 0;
  // All timers begin at the present, so even the first strike waits out AttackDelay. jumpTime is
  // still zero, so the first obstacle is jumped without a wait.
  attackTemp = soundTime = jumpTemp = Now();
  soundTimeDuration = runtime().random().Range(0.0f, IdleSoundDelay);
  // AI bodies have no player id, so their hits credit nobody.
  if (CharacterSystem* body = character.Get(); body && DecidesAI(*this)) body->NetID = -1;
}

void AICharacterController::IdleSound() {
  // Update calls this ahead of its authority and life checks, which is how clients reach it.
  if (Now() <= soundTime + soundTimeDuration) return;
  if (CharacterSystem* body = character.Get()) body->PlayIdleSound();
  soundTimeDuration = runtime().random().Range(0.0f, IdleSoundDelay);
  soundTime = Now();
}

void AICharacterController::TurnToGoal() {
  targetDirectiom = PositionTarget - transform().position();
  const glm::vec3 flat(targetDirectiom.x, 0.0f, targetDirectiom.z);
  // Height is left out so the goal heading stays level. A goal straight above or below leaves a
  // zero vector, which cannot be normalised.
  if (glm::length(flat) <= 0.0f) return;
  const glm::quat goal = glm::quatLookAtLH(glm::normalize(flat), glm::vec3(0.0f, 1.0f, 0.0f));
  const float factor = std::clamp(TurnSpeed * static_cast<float>(Now()), 0.0f, 1.0f);
  transform().SetRotation(glm::normalize(glm::slerp(transform().rotation(), goal, factor)));
}

void AICharacterController::SearchTarget(bool clearOnDead) {
  AIManager* manager = FindAIManager(runtime());
  if (!manager) return;
  float best = std::numeric_limits<float>::infinity();
  const glm::vec3 here = transform().position();
  for (const std::string& tag : TargetTag) {
    TargetCollector* collector = manager->FindTargetTag(tag);
    // The first request for a tag yields no collector, so its objects are found by a later search
    // at the earliest.
    if (!collector) continue;
    for (size_t i = 0; i < collector->Targets.size(); ++i) {
      eng::GameObject* obj = collector->Targets[i].Get();
      if (!obj || obj == &gameObject()) continue;  // gone since the last refresh
      DamageManager* damage = collector->DamageOf(i);
      if (!damage || !damage->IsAlive) {
        if (clearOnDead) ObjectTarget = nullptr;
        continue;
      }
      const float d = glm::distance(obj->transform().position(), here);
      // Either reach is enough: with DistanceMoveTo at 20 and DistanceAttack at 2, a candidate at
      // 15 qualifies and one at 25 does so only under RushMode. Lowering best each time leaves the
      // nearest, and a tie goes to the later one.
      if (d <= best && (d <= DistanceMoveTo || d <= DistanceAttack || RushMode)) {
        best = d;
        ObjectTarget = obj;
      }
    }
  }
}

void AICharacterController::NewWanderPoint() {
  eng::Random& random = runtime().random();
  // Offsets are taken from the starting place, not the present one, so wandering never drifts
  // away: a start at x 50 with PatrolRange 10 keeps x between 40 and 60.
  PositionTarget = positionTemp + glm::vec3(random.Range(-PatrolRange, PatrolRange), 0.0f,
                                            random.Range(-PatrolRange, PatrolRange));
}

void AICharacterController::Wander() {
  eng::Random& random = runtime().random();
  // Only state 0 picks a new point; a draw of another state keeps the body on its old goal for a
  // further countdown.
  if (aiState == 0) {
    aiState = 1;
    aiTime = random.Range(10, 200);
    NewWanderPoint();
  }
  if (aiTime < 1) {
    aiState = random.Range(0, 4);
    aiTime = random.Range(10, 200);
  } else {
    aiTime -= 1;
  }
}

void AICharacterController::CountDown(int maxTime) {
  eng::Random& random = runtime().random();
  // aiTime counts calls, not seconds: a draw of 10 is used up by ten calls, and the eleventh draws
  // again.
  if (aiTime < 1) {
    aiState = random.Range(0, 4);
    aiTime = random.Range(10, maxTime);
  } else {
    aiTime -= 1;
  }
}

bool AICharacterController::TargetIsDead() const {
  eng::GameObject* obj = ObjectTarget.Get();
  auto* damage = obj ? obj->GetComponent<DamageManager>() : nullptr;
  // A target without a DamageManager never counts as dead here.
  return damage && !damage->IsAlive;
}

bool AICharacterController::Strike() {
  CharacterSystem* body = character.Get();
  // The test is strict: after a strike at 10.0 with a delay of 0.5, the next comes only once the
  // clock is past 10.5.
  if (!body || Now() - attackTemp <= AttackDelay) return false;
  if (body->identity() && body->identity()->spawned()) {
    body->DoDamage();
    body->AttackAnimation();
  } else {
    // Off the network no host counts hits and the commands have nowhere to go: only the swing shows.
    body->PlayAttackAnimation(true, body->AttackType);
  }
  attackTemp = Now();
  return true;
}

void AICharacterController::Attack(const glm::vec3& direction) {
  (void)direction;  // the body strikes along its own heading, which already faces the target
  Strike();
}

void AICharacterController::AIDoAttack() { Strike(); }

void AICharacterController::Update() {
  CharacterSystem* body = character.Get();
  if (!body) return;
  IdleSound();
  if (!DecidesAI(*this) || !body->IsAlive) return;
  body->isServerControl = true;
  // The weapon's reach replaces DistanceAttack on every deciding frame, so a value set through
  // Describe does not last in this form.
  DistanceAttack = body->PrimaryWeaponDistance;
  TurnToGoal();

  if (CharacterMotor* motor = body->Motor.Get()) {
    eng::RaycastHit hit;
    auto* physics = runtime().GetModule<eng::PhysicsWorld>();
    const glm::vec3 forward = transform().rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
    // The ray starts half a unit above the body's position and reaches one unit ahead; a hit on
    // the body's own collider is ignored.
    if (physics && physics->Raycast(transform().position() + glm::vec3(0.0f, 0.5f, 0.0f), forward, &hit, 1.0f) &&
        hit.collider.Get() && &hit.collider->gameObject() != &gameObject()) {
      if (Now() >= jumpTemp + jumpTime) {
        motor->inputJump = true;
        // JumpRate is in tenths of a second, so a draw of 15 holds the next jump back for 1.5
        // seconds.
        jumpTime = static_cast<float>(runtime().random().Range(0, JumpRate)) * 0.1f;
        jumpTemp = Now();
      } else {
        motor->inputJump = false;
      }
    }
  }

  if (!ObjectTarget) {
    SearchTarget(true);
    Wander();
  } else {
    eng::GameObject* target = ObjectTarget.Get();
    PositionTarget = target->transform().position();
    const glm::vec3 toTarget = PositionTarget - transform().position();
    const float d = glm::length(toTarget);
    if (d > 0.0f) targetDirectiom = toTarget / d;
    CountDown(100);
    if (d <= DistanceAttack) {
      if (aiState == 0 || BrutalMode) Attack(targetDirectiom);
    } else if (d <= DistanceMoveTo) {
      // The earlier turn used the goal of the previous frame; this one uses the target's place
      // just read.
      TurnToGoal();
    } else {
      // PositionTarget keeps the target's last place, so outside state 0 the body still walks
      // there until Wander picks another point.
      ObjectTarget = nullptr;
      if (aiState == 0) {
        aiState = 1;
        aiTime = runtime().random().Range(10, 500);
        NewWanderPoint();
      }
    }
    if (TargetIsDead()) ObjectTarget = nullptr;
  }
  body->MoveToPosition(PositionTarget);
}

}  // namespace game
