#include "characters/CharacterAnimation.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "characters/BodyStatePreset.h"
#include "characters/CharacterSystem.h"
#include "engine/anim/Animator.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Runtime.h"

namespace game {

namespace {

// Degrees folded into -180..180, so a camera pitched up by 10 reads -10 and not 350.
float Signed(float degrees) {
  float d = std::fmod(degrees + 180.0f, 360.0f);
  if (d < 0.0f) d += 360.0f;
  return d - 180.0f;
}

}  // namespace

void CharacterAnimation::Start() {
  animator = gameObject().GetComponentInChildren<eng::Animator>(true);
  character = gameObject().GetComponentInParent<CharacterSystem>();
  if (!headCamera) {
    if (auto* camera = gameObject().GetComponentInChildren<eng::Camera>(true)) headCamera = &camera->gameObject();
  }
  if (!UpperChestNode) {
    if (eng::Transform* node = transform().Find("UpperChest")) UpperChestNode = &node->gameObject();
  }
}

float CharacterAnimation::CurrentPitch() const {
  CharacterSystem* body = character.Get();
  if (!body) return 0.0f;
  if (!body->IsMine) return cameraRotationSync.Get();
  float pitch = 0.0f;
  if (eng::GameObject* head = headCamera.Get()) pitch = Signed(head->transform().localEulerAngles().x);
  if (!body->MovementPreset.empty()) {
    const size_t index = std::min<size_t>(body->MovementIndex.Get(), body->MovementPreset.size() - 1);
    pitch += body->MovementPreset[index].UpperChestOffset;
  }
  return pitch;
}

void CharacterAnimation::Update() {
  CharacterSystem* body = character.Get();
  if (!animator || !body) return;
  const float pitch = CurrentPitch();
  const int axis = std::clamp(static_cast<int>(Axis), 0, 2);
  glm::vec3 target = Offset;  // the axes the pitch does not drive hold the offset
  target[axis] = Speed * pitch + Offset[axis];
  const float factor = std::clamp(runtime().time().deltaTime * kLeanRate, 0.0f, 1.0f);
  const glm::vec3 next = glm::mix(upperAngles, target, factor);
  if (std::isfinite(next.x) && std::isfinite(next.y) && std::isfinite(next.z)) upperAngles = next;
  UpperBodyRotation = glm::quat(glm::radians(upperAngles));

  if (!body->IsMine || !(body->currentSendingRate > 0.0f)) return;
  const double now = runtime().time().time;
  if (now - timeTmpsending <= 1.0 / body->currentSendingRate) return;
  timeTmpsending = now;
  Command(&CharacterAnimation::CmdCameraUpdate, pitch);
}

void CharacterAnimation::CmdCameraUpdate(float pitch) {
  std::string why;
  if (!std::isfinite(pitch)) {
    why = "a pitch that is not finite";
  } else if (CharacterSystem* body = character.Get(); body && !body->MovementPreset.empty()) {
    // What the owner sends: its head's pitch within a body state's camera limits (a head never turns
    // past straight up or down) plus that state's lean.
    float low = 0.0f, high = 0.0f;
    bool first = true;
    for (const BodyStatePreset& p : body->MovementPreset) {
      // Either sign: the head's pitch may be the look's upside down.
      const float extent = std::min(std::max(std::abs(p.FPSCameraMinY), std::abs(p.FPSCameraMaxY)), 90.0f);
      const float from = p.UpperChestOffset - extent;
      const float to = p.UpperChestOffset + extent;
      low = first ? from : std::min(low, from);
      high = first ? to : std::max(high, to);
      first = false;
    }
    if (pitch < low - kPitchSlack || pitch > high + kPitchSlack) why = "a pitch no head turns to";
  }
  if (!why.empty()) {
    if (FromRemoteClient()) {
      Refuse("CmdCameraUpdate", why);
    } else {
      runtime().log().Warning("CmdCameraUpdate refused: " + why);
    }
    return;
  }
  cameraRotationSync = pitch;
}

void CharacterAnimation::LateUpdate() {
  // The engine's animator has no inverse-kinematics pass of its own; the lean goes on after it.
  OnAnimatorIK(0);
}

void CharacterAnimation::OnAnimatorIK(int layerIndex) {
  if (eng::GameObject* bone = UpperChestNode.Get()) bone->transform().SetLocalRotation(UpperBodyRotation);
}

}  // namespace game
