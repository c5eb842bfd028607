#pragma once
// Small helpers of the held items: aim sway of a weapon model, the idle-animation cycler, the hand
// reset and the fire-mode switch.
#include <glm/vec3.hpp>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"

namespace game {

// Moves a weapon model to its aiming place while "Fire2" is held, narrows the gun camera, and leans
// the model with the mouse.
class AimScript : public eng::Behaviour {
 public:
  VK_COMPONENT(AimScript)
  glm::vec3 zoomPosition{0.0f};
  glm::vec3 defaultPosition{0.0f};
  eng::Ref<eng::Camera> gunCamera;
  float aimSpeed = 6.5f;
  float moveSpeed = 15.0f;
  float fovSpeed = 15.0f;
  float zoomFov = 30.0f;
  float defaultFov = 60.0f;
  eng::AudioClipAsset aimSound;
  bool soundHasPlayed = false;
  float mouseX = 0.0f, mouseY = 0.0f;
  float rotationSpeed = 0.0f;

  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("zoomPosition", &AimScript::zoomPosition);
    t.Field("defaultPosition", &AimScript::defaultPosition);
    t.Field("gunCamera", &AimScript::gunCamera);
    t.Field("aimSpeed", &AimScript::aimSpeed);
    t.Field("moveSpeed", &AimScript::moveSpeed);
    t.Field("fovSpeed", &AimScript::fovSpeed);
    t.Field("zoomFov", &AimScript::zoomFov);
    t.Field("defaultFov", &AimScript::defaultFov);
    t.Field("aimSound", &AimScript::aimSound);
  }
};

// Cycles the animator's booleans "Prim" -> "Seg" -> "Ter" -> "Prim" after their times.
class ControleAnimacao_Tesk : public eng::Behaviour {
 public:
  VK_COMPONENT(ControleAnimacao_Tesk)
  eng::Ref<eng::Animator> Anim;
  float Tempo = 0.0f;
  float PrimTime = 7.0f;
  float SegTime = 5.0f;
  float TerTime = 1.6f;

  void Update() override;

  static void Describe(auto& t) {
    t.Field("Anim", &ControleAnimacao_Tesk::Anim);
    t.Field("PrimTime", &ControleAnimacao_Tesk::PrimTime);
    t.Field("SegTime", &ControleAnimacao_Tesk::SegTime);
    t.Field("TerTime", &ControleAnimacao_Tesk::TerTime);
  }
};

// Clears the model in the hand (the first child of "FPSItemView"); an empty hand is left as it is.
class ResetarMao : public eng::Behaviour {
 public:
  VK_COMPONENT(ResetarMao)
  void Mao();
  static void Describe(auto& t) { t.Method("Mao", &ResetarMao::Mao); }
};

// Switches the aim detector on "FPSItemView" between automatic and manual fire.
class AtivarTiro : public eng::Behaviour {
 public:
  VK_COMPONENT(AtivarTiro)
  void AtivarDesativar(bool On);
  static void Describe(auto& t) { t.Method("AtivarDesativar", &AtivarTiro::AtivarDesativar); }
};

}  // namespace game
