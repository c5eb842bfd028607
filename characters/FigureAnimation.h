#pragma once
// Poses a figure made of primitive parts from its animator: arms and legs swing while the animator
// plays "Walk" (faster with the body's speed), the arms reach forward and strike down while it
// plays "Attack", and rest in "Idle". Every machine poses its own copy, so clients see the walk.
// A device that draws no picture (a dedicated host) leaves limbs that carry only looks where they are;
// ArmPitch and LegPitch follow the animator everywhere.
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SubtreeStamp.h"
#include "engine/scene/Types.h"

namespace eng {
class Animator;
}

namespace game {

class FigureAnimation : public eng::Behaviour {
 public:
  VK_COMPONENT(FigureAnimation)

  eng::Ref<eng::GameObject> LeftArm, RightArm, LeftLeg, RightLeg;
  float ArmsForward = 70.0f;  // degrees the arms are held out while not striking
  float Swing = 30.0f;        // degrees of the walk's swing
  float ArmPitch = 0.0f;      // what the last frame set, for tests and tools
  float LegPitch = 0.0f;

  void Start() override;
  void LateUpdate() override;

  static void Describe(auto& t) {
    t.Field("LeftArm", &FigureAnimation::LeftArm);
    t.Field("RightArm", &FigureAnimation::RightArm);
    t.Field("LeftLeg", &FigureAnimation::LeftLeg);
    t.Field("RightLeg", &FigureAnimation::RightLeg);
    t.Field("ArmsForward", &FigureAnimation::ArmsForward);
    t.Field("Swing", &FigureAnimation::Swing);
  }

 private:
  // Whether anyone sees the limbs move: the device draws, or a limb carries more than looks.
  bool PoseMatters();
  bool LimbsCarryOnlyLooks() const;

  eng::Ref<eng::Animator> animator;
  eng::SubtreeStamp limbsSeen_[4];  // the limbs when their parts were looked at
  bool onlyLooks_ = false;
  bool looked_ = false;
};

}  // namespace game
