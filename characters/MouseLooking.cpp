/*
 * Adds mouse movement and optional noise to raw angles, lets the shown angles trail behind them,
 * and turns the transform relative to the rotation it had at Start. The smoothing steps are per
 * frame, not per second, so their speed follows the frame rate.
 */
#include "characters/MouseLooking.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/MathUtil.h"
#include "engine/scene/GameObject.h"

namespace game {

namespace {

float ClampAngle(float angle, float min, float max) {
  // Takes off one turn at most before clamping: 370 becomes 10, but 800 becomes 440 and ends at
  // max.
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  return std::clamp(angle, min, max);
}

}  // namespace

void MouseLooking::Start() {
  if (auto* body = gameObject().GetComponent<eng::Rigidbody>()) body->FreezeRotation = true;
  originalRotation = transform().localRotation();
}

void MouseLooking::Update() {
  auto* input = runtime().GetModule<eng::Input>();
  sensitivityY = sensitivityX;
  // The jolt loses a twentieth each frame: 10, 9.5, 9.025.
  stunY += (0.0f - stunY) / 20.0f;
  if (Noise) {
    const float t = static_cast<float>(runtime().time().time);
    const float r = static_cast<float>(runtime().random().Range(-10, 10));
    const float r2 = static_cast<float>(runtime().random().Range(-10, 10));
    noisedeltaX += (noiseX * std::cos(t) * r / 5.0f - noisedeltaX) / 100.0f;
    noisedeltaY += (noiseY * std::sin(t) * r2 / 5.0f - noisedeltaY) / 100.0f;
  } else {
    noisedeltaX = noisedeltaY = 0.0f;
  }
  const float mx = input ? input->GetAxis("Mouse X") : 0.0f;
  const float my = input ? input->GetAxis("Mouse Y") : 0.0f;
  rotationXtemp += mx * sensitivityX + noisedeltaX * breathHolderVal;
  rotationYtemp += my * sensitivityY + noisedeltaY * breathHolderVal;
  // With delayMouse 3 the view closes a third of the gap each frame: for a raw angle of 9 it goes
  // 0, 3, 5.
  const float follow = delayMouse > 0.0f ? 1.0f / delayMouse : 1.0f;
  rotationX += (rotationXtemp - rotationX) * follow;
  rotationY += (rotationYtemp - rotationY) * follow;
  // Both angles are reset together; with only one at zero, the smoothing would chase a whole turn.
  if (rotationX >= 360.0f || rotationX <= -360.0f) rotationX = rotationXtemp = 0.0f;
  rotationX = ClampAngle(rotationX, minimumX, maximumX);
  rotationY = ClampAngle(rotationY, minimumY, maximumY);
  // The raw pitch is held too, or mouse travel past the limit would pile up and have to be undone
  // before the view moved back.
  rotationYtemp = ClampAngle(rotationYtemp, minimumY, maximumY);
  transform().SetLocalRotation(originalRotation * eng::math::Euler(0.0f, rotationX, 0.0f) *
                               eng::math::Euler(-(rotationY + stunY), 0.0f, 0.0f));
  breathHolderVal += (breathHolderValtarget - breathHolderVal) / 10.0f;
}

}  // namespace game
