/*
 * Each frame eases the view node toward the eye offset of the body's current preset, places the
 * camera for first or third person, and makes the held item sway as the view turns. Start records
 * the resting position and the directions that Sway measures against, so it has to run before the
 * first Update. Without an item view, Update ends once the eye has moved, and the camera
 * placement, the aiming node and the view change message are skipped.
 */
#include "characters/FPSCamera.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "characters/CharacterMotor.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "items/ItemSticker.h"

namespace game {

namespace {

// The clamp stops a long frame from overshooting: at a rate of 30, a frame of 0.05 s gives 1.5,
// which becomes 1 and lands on the target.
glm::vec3 MoveToward(const glm::vec3& from, const glm::vec3& to, float t) {
  return from + (to - from) * std::clamp(t, 0.0f, 1.0f);
}

glm::vec3 Unit(const glm::vec3& v) {
  const float l = glm::length(v);
  return l > 1e-6f ? v / l : glm::vec3(0.0f);
}

}  // namespace

void FPSCamera::Start() {
  if (!MainCamera) MainCamera = gameObject().GetComponentInChildren<eng::Camera>(true);
  if (!FPSItemView) FPSItemView = gameObject().GetComponentInChildren<ItemSticker>(true);
  // The resting position is taken once, before any sway; Sway adds its offsets to this fixed
  // point, so they cannot pile up.
  if (FPSItemView) positionTmpOffset = FPSItemView->transform().localPosition();
  rootDirTmp = transform().root().forward();
  fpsDirTmp = transform().forward();
  isThirdViewTmp = IsThirdView;
}

void FPSCamera::Update() {
  const float dt = runtime().time().deltaTime;
  // The eye follows the body state: crouching lowers it with the body.
  if (auto* motor = transform().root().gameObject().GetComponent<CharacterMotor>(); motor && transform().parent()) {
    const glm::vec3 eye = motor->CurrentPreset().FPSCamOffset;
    transform().SetLocalPosition(MoveToward(transform().localPosition(), eye, dt * 10.0f));
  }
  ItemSticker* hand = FPSItemView.Get();
  if (!hand) return;
  eng::Camera* main = MainCamera.Get();

  if (FirstPerson()) {
    if (main) main->transform().SetLocalPosition(glm::vec3(0.0f));
    hand->transform().SetLocalScale(glm::vec3(1.0f));
  } else {
    PlaceThirdPerson(glm::vec3(ThirdViewOffset.x * ThirdViewInvert, ThirdViewOffset.y,
                               ThirdViewOffset.z * ThirdViewZoomMult));
    if (IsFreeView && main) {
      const glm::vec3 free(FreeViewOffset.x * ThirdViewInvert, FreeViewOffset.y, FreeViewOffset.z);
      main->transform().SetLocalPosition(MoveToward(main->transform().localPosition(), free, dt * 30.0f));
    }
    // Zero scale hides the item but leaves its object active, and Sway goes on moving it.
    hand->transform().SetLocalScale(glm::vec3(0.0f));
  }
  // The aiming node follows the camera node in either view.
  if (RayPointer && RayPointer.Get() != &gameObject()) RayPointer->transform().SetRotation(transform().rotation());

  if (IsThirdView != isThirdViewTmp) {
    isThirdViewTmp = IsThirdView;
    transform().root().gameObject().SendMessage("OnViewChanged");
  }
  Sway();
}

void FPSCamera::PlaceThirdPerson(const glm::vec3& offset) {
  eng::Camera* main = MainCamera.Get();
  if (!main) return;
  const float dt = runtime().time().deltaTime;
  // The ray starts at the shoulder side and runs backward for the camera's present distance; hits
  // on the player's own hierarchy are skipped, or the body would pull the camera in.
  const glm::vec3 from = transform().position() + transform().right() * ThirdViewOffset.x * float(ThirdViewInvert);
  const float reach = glm::length(main->transform().position() - transform().position());
  eng::Transform* own = &transform().root();
  if (auto* physics = runtime().GetModule<eng::PhysicsWorld>(); physics && reach > 0.0f) {
    for (const eng::RaycastHit& hit : physics->RaycastAll(from, -transform().forward(), reach, ~0,
                                                          eng::QueryTriggers::Ignore)) {
      if (!hit.gameObject || &hit.gameObject->transform().root() == own) continue;
      main->transform().SetPosition(hit.point);  // a wall behind: the camera comes in front of it
      return;
    }
  }
  main->transform().SetLocalPosition(MoveToward(main->transform().localPosition(), offset, dt * 30.0f));
}

void FPSCamera::Sway() {
  ItemSticker* hand = FPSItemView.Get();
  const float dt = runtime().time().deltaTime;
  eng::Transform& root = transform().root();
  // The right axis against last frame's forward is 0 without a turn; a 10 degree turn gives about
  // 0.17 in size, and the sign tells the side.
  const float h = glm::dot(Unit(root.right()), Unit(rootDirTmp));
  const float v = glm::dot(Unit(transform().up()), Unit(fpsDirTmp));
  // A non-zero aim offset sets the sway targets to 0, so the sway fades out instead of stopping at
  // once.
  const bool aiming = glm::dot(aimOffset, aimOffset) > 0.0f;
  const float targetH = aiming ? 0.0f : h * HorizonSway;
  const float targetV = aiming ? 0.0f : v * VerticalSway;
  rootDirHDot += (targetH - rootDirHDot) * std::clamp(dt * 10.0f, 0.0f, 1.0f);
  rootDirVDot += (targetV - rootDirVDot) * std::clamp(dt * 10.0f, 0.0f, 1.0f);
  swayOffset = glm::vec3(rootDirHDot, rootDirVDot, 0.0f);
  hand->transform().SetLocalPosition(
      MoveToward(hand->transform().localPosition(), positionTmpOffset - swayOffset + aimOffset, dt * 5.0f));
  // Stored last, because the dot products above need the directions of the frame before.
  rootDirTmp = root.forward();
  fpsDirTmp = transform().forward();
}

}  // namespace game
