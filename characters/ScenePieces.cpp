/*
 * Runs small per-object scene effects from engine callbacks. Removal is scheduled once in Start,
 * while motion, fills and state checks advance in Update. The pieces share no state with one
 * another, and where a referenced object, component or clip is absent the effect that needs it is
 * skipped.
 */
#include "characters/ScenePieces.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/runtime/MathUtil.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"

namespace game {

void BoundFX::OnCollisionEnter(const eng::Collision&) {
  // Returning here keeps the random range below from being empty.
  if (Sounds.empty()) return;
  auto* source = gameObject().GetComponent<eng::AudioSource>();
  if (!source) return;
  const int pick = runtime().random().Range(0, static_cast<int>(Sounds.size()));
  source->PlayOneShot(Sounds[static_cast<size_t>(pick)]);
}

void FillImage::Update() {
  eng::ui::Image* image = cooldown.Get();
  // A waitTime of zero or less would divide by zero or drain the picture.
  if (!image || waitTime <= 0.0f) return;
  image->SetFillAmount(image->fillAmount() + runtime().time().deltaTime / waitTime);
}

void Desativar::Follow() {
  eng::GameObject* base = Base.Get();
  // This only switches off: Base becoming active again does not bring the object back, and an
  // empty Base leaves it alone.
  if (base && !base->activeInHierarchy()) gameObject().SetActive(false);
}

void Destroy::Start() { runtime().Destroy(&gameObject(), kLifeSeconds); }

void Destroy::Update() {
  transform().SetPosition(transform().position() + glm::vec3(0.0f, kRiseSpeed * runtime().time().deltaTime, 0.0f));
}

void DestroyTime::Start() { runtime().Destroy(&gameObject(), Tempo); }

void Rotation::Update() { transform().Rotate(Axis * runtime().time().deltaTime); }

void CameraSwing::Start() { startedAt_ = runtime().time().time; }

void CameraSwing::Update() {
  const float wave = static_cast<float>(std::sin(runtime().time().time - startedAt_));
  transform().SetLocalRotation(transform().localRotation() * eng::math::Euler(Speed * wave));
}

void PlaySoundScript::Update() {
  auto* animator = gameObject().GetComponent<eng::Animator>();
  const bool now = animator && !State.empty() && animator->IsInState(State);
  // Fires once per entry: inState_ holds last frame's answer, so staying in State is silent and
  // leaving it rearms the sound. Played counts entries even when no clip is set.
  if (now && !inState_) {
    ++Played;
    eng::Camera* eye = eng::Camera::Main(runtime());
    auto* audio = runtime().GetModule<eng::Audio>();
    if (audio && !soundClip.empty()) {
      audio->PlayClipAtPoint(soundClip, eye ? eye->transform().position() : transform().position());
    }
  }
  inState_ = now;
}

}  // namespace game
