#pragma once
// The first-person camera node of a body: puts the main camera at the eye in first person or behind
// the shoulder in third person (pulled in front of walls), shows or hides the hand slot, says when
// the view changes, and sways the held item as body and camera turn.
#include <glm/vec3.hpp>

#include "engine/render/Camera.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Types.h"

namespace game {

class ItemSticker;

class FPSCamera : public eng::Behaviour {
 public:
  VK_COMPONENT(FPSCamera)
  glm::vec3 ThirdViewOffset{1.0f, 0.0f, -2.0f};
  glm::vec3 FreeViewOffset{0.0f, 0.0f, -10.0f};
  float ThirdViewZoomMult = 1.0f;
  int ThirdViewInvert = 1;
  eng::Ref<eng::Camera> MainCamera;
  eng::Ref<ItemSticker> FPSItemView;
  eng::Ref<eng::GameObject> RayPointer;
  float HorizonSway = 0.4f;
  float VerticalSway = 0.4f;
  glm::vec3 aimOffset{0.0f};
  bool IsThirdView = false;
  bool IsFreeView = false;
  bool zooming = false;
  bool hideWhenScoping = false;

  // True while the main camera sits at the eye.
  bool FirstPerson() const { return !IsThirdView || (zooming && hideWhenScoping); }

  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("ThirdViewOffset", &FPSCamera::ThirdViewOffset);
    t.Field("FreeViewOffset", &FPSCamera::FreeViewOffset);
    t.Field("ThirdViewZoomMult", &FPSCamera::ThirdViewZoomMult);
    t.Field("ThirdViewInvert", &FPSCamera::ThirdViewInvert);
    t.Field("MainCamera", &FPSCamera::MainCamera);
    t.Field("FPSItemView", &FPSCamera::FPSItemView);
    t.Field("RayPointer", &FPSCamera::RayPointer);
    t.Field("HorizonSway", &FPSCamera::HorizonSway);
    t.Field("VerticalSway", &FPSCamera::VerticalSway);
    t.Field("IsFreeView", &FPSCamera::IsFreeView);
  }

 private:
  void PlaceThirdPerson(const glm::vec3& offset);
  void Sway();
  glm::vec3 swayOffset{0.0f};
  glm::vec3 positionTmpOffset{0.0f};
  glm::vec3 rootDirTmp{0.0f, 0.0f, 1.0f};
  glm::vec3 fpsDirTmp{0.0f, 0.0f, 1.0f};
  float rootDirHDot = 0.0f;
  float rootDirVDot = 0.0f;
  bool isThirdViewTmp = false;
};

}  // namespace game
