/*
 * Moves, animates and resets what the player holds. AimScript eases position, field of view and
 * lean toward targets picked from input each frame, and ControleAnimacao_Tesk steps through
 * animator booleans on a timer. The other two act on request, finding "FPSItemView" by name at
 * each call.
 */
#include "characters/HeldItemHelpers.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/runtime/MathUtil.h"
#include "engine/scene/GameObject.h"
#include "items/DetectarObjetos_Tesk.h"

namespace game {

namespace {

// Limits a blend fraction, so a long frame lands on the target instead of overshooting: 0.1 s at
// speed 15 gives 1.5, held to 1.
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

void AimScript::Start() {
  if (auto* input = runtime().GetModule<eng::Input>()) input->SetCursorVisible(false);
}

void AimScript::Update() {
  auto* input = runtime().GetModule<eng::Input>();
  const float dt = runtime().time().deltaTime;
  const bool aiming = input && input->GetButton("Fire2");
  const glm::vec3 target = aiming ? zoomPosition : defaultPosition;
  const glm::vec3 p = transform().localPosition();
  // Covers a share of the remaining distance: at speed 15, a 0.02 s frame closes 30% of it.
  transform().SetLocalPosition(p + (target - p) * Clamp01(dt * moveSpeed));
  if (eng::Camera* cam = gunCamera.Get()) {
    const float fov = aiming ? zoomFov : defaultFov;
    cam->FieldOfView += (fov - cam->FieldOfView) * Clamp01(fovSpeed * dt);
  }
  // Latched until "Fire2" is released, so the sound plays once per aim.
  if (aiming && !soundHasPlayed) {
    if (auto* source = gameObject().GetComponent<eng::AudioSource>(); source && !aimSound.empty()) source->PlayOneShot(aimSound);
    soundHasPlayed = true;
  } else if (!aiming) {
    soundHasPlayed = false;
  }
  mouseX = input ? input->GetAxis("Mouse X") : 0.0f;
  mouseY = input ? input->GetAxis("Mouse Y") : 0.0f;
  // Built from this frame's mouse movement alone, so the model swings back upright once the mouse
  // rests.
  const glm::quat lean = eng::math::Euler(-mouseY, mouseX, 0.0f);
  transform().SetLocalRotation(glm::normalize(glm::slerp(transform().localRotation(), lean, Clamp01(aimSpeed * dt))));
}

void ControleAnimacao_Tesk::Update() {
  eng::Animator* anim = Anim.Get();
  if (!anim) return;
  Tempo += runtime().time().deltaTime;
  struct Step {
    const char* from;
    const char* to;
    float after;
  };
  const Step steps[] = {{"Prim", "Seg", PrimTime}, {"Seg", "Ter", SegTime}, {"Ter", "Prim", TerTime}};
  // Takes at most one step per call and restarts the clock, so each state gets its full time; the
  // default times make a 13.6 s loop.
  for (const Step& s : steps) {
    if (anim->GetBool(s.from) && Tempo >= s.after) {
      anim->SetBool(s.from, false);
      anim->SetBool(s.to, true);
      Tempo = 0.0f;
      return;
    }
  }
}

void ResetarMao::Mao() {
  eng::GameObject* view = runtime().Find("FPSItemView");
  if (!view || view->transform().childCount() == 0) return;  // nothing in the hand
  runtime().Destroy(&view->transform().GetChild(0)->gameObject());
}

void AtivarTiro::AtivarDesativar(bool On) {
  eng::GameObject* view = runtime().Find("FPSItemView");
  auto* detector = view ? view->GetComponentInChildren<DetectarObjetos_Tesk>(true) : nullptr;
  if (detector) detector->Automatico = On;
}

}  // namespace game
