#include "characters/FigureAnimation.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/Animator.h"
#include "engine/runtime/Runtime.h"

namespace game {

namespace {

void Pitch(const eng::Ref<eng::GameObject>& limb, float degrees) {
  if (eng::GameObject* part = limb.Get()) {
    part->transform().SetLocalRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(1.0f, 0.0f, 0.0f)));
  }
}

}  // namespace

void FigureAnimation::Start() { animator = gameObject().GetComponentInChildren<eng::Animator>(true); }

void FigureAnimation::LateUpdate() {
  eng::Animator* a = animator.Get();
  if (!a) return;
  const float t = a->NormalizedTime();
  const float phase = 2.0f * 3.14159265f * (t - std::floor(t));
  float arm = -ArmsForward;
  float legL = 0.0f;
  if (a->IsInState("Attack")) {
    // Raised over the head, then down onto the target.
    const float k = std::fmod(t, 1.0f);
    arm = k < 0.4f ? -ArmsForward - 80.0f * (k / 0.4f) : -ArmsForward - 80.0f + 120.0f * ((k - 0.4f) / 0.6f);
  } else if (a->IsInState("Walk")) {
    legL = Swing * std::sin(phase);
    arm = -ArmsForward + 0.3f * Swing * std::sin(phase);
  }
  ArmPitch = arm;
  LegPitch = legL;
  Pitch(LeftArm, arm);
  Pitch(RightArm, a->IsInState("Walk") ? -ArmsForward - 0.3f * Swing * std::sin(phase) : arm);
  Pitch(LeftLeg, legL);
  Pitch(RightLeg, -legL);
}

}  // namespace game
