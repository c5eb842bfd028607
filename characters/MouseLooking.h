#pragma once
// A stand-alone look for a camera or a body: the mouse turns it within limits, with an optional
// breathing noise that holding the breath stills, and a pitch jolt that fades.
#include <glm/gtc/quaternion.hpp>

#include "engine/runtime/Runtime.h"

namespace game {

class MouseLooking : public eng::Behaviour {
 public:
  VK_COMPONENT(MouseLooking)
  float sensitivityX = 15.0f;
  float sensitivityY = 15.0f;
  float minimumX = -360.0f;
  float maximumX = 360.0f;
  float minimumY = -60.0f;
  float maximumY = 60.0f;
  float delayMouse = 3.0f;
  float noiseX = 0.1f;
  float noiseY = 0.1f;
  bool Noise = false;
  float rotationX = 0.0f, rotationY = 0.0f, rotationXtemp = 0.0f, rotationYtemp = 0.0f;
  glm::quat originalRotation{1.0f, 0.0f, 0.0f, 0.0f};
  float noisedeltaX = 0.0f, noisedeltaY = 0.0f, stunY = 0.0f;
  float breathHolderValtarget = 1.0f;
  float breathHolderVal = 1.0f;

  void Holdbreath(float val) { breathHolderValtarget = val; }
  void Stun(float val) { stunY = val; }

  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("sensitivityX", &MouseLooking::sensitivityX);
    t.Field("minimumX", &MouseLooking::minimumX);
    t.Field("maximumX", &MouseLooking::maximumX);
    t.Field("minimumY", &MouseLooking::minimumY);
    t.Field("maximumY", &MouseLooking::maximumY);
    t.Field("delayMouse", &MouseLooking::delayMouse);
    t.Field("noiseX", &MouseLooking::noiseX);
    t.Field("noiseY", &MouseLooking::noiseY);
    t.Field("Noise", &MouseLooking::Noise);
    t.Method("Holdbreath", &MouseLooking::Holdbreath);
    t.Method("Stun", &MouseLooking::Stun);
  }
};

}  // namespace game
