#include "characters/FigureAnimation.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/Animator.h"
#include "engine/render/MeshRenderer.h"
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

bool FigureAnimation::LimbsCarryOnlyLooks() const {
  for (const eng::Ref<eng::GameObject>* limb : {&LeftArm, &RightArm, &LeftLeg, &RightLeg}) {
    const eng::GameObject* part = limb->Get();
    if (!part) continue;
    for (const eng::Component* c : part->GetComponentsInChildren<eng::Component>(true)) {
      if (c != &c->transform() && !dynamic_cast<const eng::Renderer*>(c)) return false;
    }
  }
  return true;
}

bool FigureAnimation::PoseMatters() {
  if (runtime().options().drawsPicture) return true;
  // A limb that holds a collider or a point things hang on moves them for the game itself. What
  // the limbs carry is looked at again whenever a part joins or leaves one of them.
  bool changed = false;
  const eng::Ref<eng::GameObject>* limbs[4] = {&LeftArm, &RightArm, &LeftLeg, &RightLeg};
  for (int i = 0; i < 4; ++i) changed |= limbsSeen_[i].Renew(limbs[i]->Get());
  if (changed || !looked_) onlyLooks_ = LimbsCarryOnlyLooks();
  looked_ = true;
  return !onlyLooks_;
}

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
  if (!PoseMatters()) return;
  Pitch(LeftArm, arm);
  Pitch(RightArm, a->IsInState("Walk") ? -ArmsForward - 0.3f * Swing * std::sin(phase) : arm);
  Pitch(LeftLeg, legL);
  Pitch(RightLeg, -legL);
}

}  // namespace game
