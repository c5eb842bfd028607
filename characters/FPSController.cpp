/*
 * Carries out the commands given to a body: walking goes to the seat's driver or to the character,
 * triggers and reload to the held item, and interaction rays start from the aiming node. Aim, Kick
 * and Zoom only store values; Look consumes them once a frame, and only while LooksLive holds. Yaw
 * ends up on the body and pitch on the camera node, so walking follows the yaw alone. Awake finds
 * the sibling components before Start records the resting rotation; a missing component turns its
 * commands into no-ops.
 */
#include "characters/FPSController.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "characters/BodyStatePreset.h"
#include "characters/CharacterMotor.h"
#include "characters/CharacterSystem.h"
#include "characters/FPSCamera.h"
#include "characters/FPSItemEquipment.h"
#include "characters/MouseLock.h"
#include "characters/PlayerView.h"
#include "engine/render/Camera.h"
#include "engine/runtime/MathUtil.h"
#include "engine/scene/GameObject.h"
#include "items/CharacterInventory.h"
#include "items/ItemSticker.h"
#include "vehicles/CharacterDriver.h"

namespace game {

namespace {

// The clamp on t keeps a long frame from overshooting: the easing stops at b instead of swinging
// past it.
float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }

// Wraps into -360..360 and clamps, as the look limits are meant.
float ClampAngle(float angle, float min, float max) {
  // One turn is added or taken off before the limits apply, so -370 becomes -10 and passes limits
  // of -60..60 unchanged.
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  return std::clamp(angle, min, max);
}

}  // namespace

void FPSController::Awake() {
  character = gameObject().GetComponent<CharacterSystem>();
  motor = gameObject().GetComponent<CharacterMotor>();
  // A driver or view that is already set is kept; the lookup only fills an empty reference.
  if (!Driver) Driver = gameObject().GetComponent<CharacterDriver>();
  if (!PlayerView) PlayerView = gameObject().GetComponent<game::PlayerView>();
}

void FPSController::Start() {
  // Look applies its yaw on top of this rotation, so rotationX 0 means the heading the body
  // started with.
  originalRotation = transform().localRotation();
  fovTarget = fovTemp;
}

FPSCamera* FPSController::Camera() const {
  game::PlayerView* view = PlayerView.Get();
  return view ? view->FPSCamera.Get() : nullptr;
}

glm::vec3 FPSController::AimOrigin() const {
  FPSCamera* cam = Camera();
  if (cam && cam->RayPointer) return cam->RayPointer->transform().position();
  if (cam) return cam->transform().position();
  return transform().position() + glm::vec3(0.0f, 1.5f, 0.0f);
}

glm::vec3 FPSController::AimForward() const {
  FPSCamera* cam = Camera();
  if (cam && cam->RayPointer) return cam->RayPointer->transform().forward();
  if (cam) return cam->transform().forward();
  // Without a camera the direction carries none of the look's pitch, because Look tilts only the
  // camera node.
  return transform().forward();
}

glm::vec3 FPSController::EyePosition() const {
  FPSCamera* cam = Camera();
  // In third person the main camera stands away from the aiming node, so this can differ from
  // AimOrigin.
  if (cam && cam->MainCamera) return cam->MainCamera->transform().position();
  return AimOrigin();
}

void FPSController::Drive(const glm::vec2& axis, bool jump) {
  if (CharacterDriver* driver = Driver.Get()) driver->Drive(axis, jump);
}

void FPSController::OutVehicle() {
  if (CharacterDriver* driver = Driver.Get()) driver->OutVehicle();
}

void FPSController::MoveCommand(const glm::vec3& direction, bool jump) {
  // While seated, x and z become the driving axes and the body gets no walking order.
  if (CharacterDriver* driver = Driver.Get(); driver && driver->Seated()) {
    Drive(glm::vec2(direction.x, direction.z), jump);
    return;
  }
  Move(direction);
  // Written on each call, so a released key also clears the wish to jump.
  if (CharacterMotor* m = motor.Get()) m->inputJump = jump;
}

void FPSController::Move(const glm::vec3& directionVector) {
  CharacterSystem* body = character.Get();
  if (!body) return;
  inputDirection = directionVector;
  const float length = glm::length(directionVector);
  // The negated comparison catches NaN as well as zero, and the second test catches infinity;
  // either would spoil the division below.
  if (!(length > 0.0f) || !std::isfinite(length)) {
    body->Move(glm::vec3(0.0f));  // let go of the stick: stop, rather than keep the last wish
    return;
  }
  const float scaled = std::min(length, 1.0f);
  // The input is reduced to a unit direction and scaled by the squared length, for finer control
  // at small deflections: 0.5 gives 0.25. A diagonal (1, 0, 1) has length 1.41, is capped at 1 and
  // so walks no faster than straight ahead.
  const glm::vec3 local = directionVector / length * scaled * scaled;
  // Only the yaw is used, so a tilted body does not steer the walk up or down.
  const glm::quat heading = eng::math::Euler(0.0f, transform().eulerAngles().y, 0.0f);
  body->MoveTo(heading * local);
}

void FPSController::Jump(bool jump) {
  if (CharacterMotor* m = motor.Get()) m->inputJump = jump;
}

void FPSController::Sprint(bool sprint) {
  if (CharacterSystem* body = character.Get()) body->Sprint = sprint;
}

void FPSController::Boost(float mult) {
  if (CharacterMotor* m = motor.Get()) m->boostMults = mult;
}

void FPSController::Climb(float speed) {
  if (CharacterMotor* m = motor.Get()) m->Climb(speed);
}

void FPSController::Zoom(float zoom) {
  fovTarget = zoom;
  // Each call toggles. When this switches zoom off, the target set above lasts only until Look
  // puts fovTemp back.
  zooming = !zooming;
}

void FPSController::Zoom(float zoom, const glm::vec3& offset) {
  Zoom(zoom);
  // Read after the toggle above: the offset applies when zoom has just come on, and is cleared
  // when it has just gone off.
  aimPosition = zooming ? offset : glm::vec3(0.0f);
}

void FPSController::HideGun(bool visible) {
  FPSCamera* cam = Camera();
  if (cam && cam->FPSItemView) cam->FPSItemView->Visible(visible);
}

void FPSController::SwithView() {
  if (game::PlayerView* view = PlayerView.Get()) view->ThirdView = !view->ThirdView;
}

void FPSController::SwithSideView() {
  if (FPSCamera* cam = Camera()) cam->ThirdViewInvert = -cam->ThirdViewInvert;
}

void FPSController::Sit() {
  if (CharacterSystem* body = character.Get()) body->Sit();
}

FPSItemEquipment* FPSController::FPSItem() const {
  CharacterSystem* body = character.Get();
  CharacterInventory* inventory = body ? body->inventory.Get() : nullptr;
  return inventory ? inventory->FPSEquipment.Get() : nullptr;
}

void FPSController::Trigger1(bool fire) {
  FPSItemEquipment* item = FPSItem();
  if (!item) return;
  if (fire) {
    item->Trigger();
  } else {
    // The input reader calls this each frame with the button's state, so an item's release must
    // tolerate being repeated while nothing is pressed.
    item->OnTriggerRelease();
  }
}

void FPSController::Trigger2(bool fire) {
  FPSItemEquipment* item = FPSItem();
  if (!item) return;
  if (fire) {
    item->Trigger2();
  } else {
    item->OnTrigger2Release();
  }
}

void FPSController::Reload() {
  if (FPSItemEquipment* item = FPSItem()) item->Reload();
}

void FPSController::Interactive() {
  if (CharacterSystem* body = character.Get()) body->Interactive(AimOrigin(), AimForward());
}

void FPSController::NPC() {
  runtime().log().Info("NPC");
  if (CharacterSystem* body = character.Get()) body->NPCDialog(AimOrigin(), AimForward());
}

void FPSController::Checking() {
  if (CharacterSystem* body = character.Get()) body->Checking(AimOrigin(), AimForward());
}

bool FPSController::LooksLive() const {
  CharacterSystem* body = character.Get();
  if (!body || !body->IsMine) return false;
  // Touch control has no locked pointer, so it counts as live by itself.
  return MouseLock::MouseLocked(runtime()) || MouseLock::IsMobileControl(runtime());
}

void FPSController::Update() {
  if (!LooksLive()) return;
  Look();
}

void FPSController::Look() {
  const float dt = runtime().time().deltaTime;
  FPSCamera* cam = Camera();

  // 1. Zoom scales the look speed with the field of view.
  if (!zooming) {
    fovTarget = fovTemp;
    sensitivityXMult = sensitivityYMult = 1.0f;
  } else if (fovTemp > 0.0f) {
    // Zooming from 40 to 20 gives 0.5, so a sensitivity of 15 acts as 7.5. The test above prevents
    // a division by zero.
    sensitivityXMult = sensitivityYMult = fovTarget / fovTemp;
  }
  if (cam) {
    // Eased by frame time: at 0.02 s a change from 40 to 20 first moves a fifth of the way, to 36.
    if (eng::Camera* main = cam->MainCamera.Get()) main->FieldOfView = Lerp(main->FieldOfView, fovTarget, dt * 10.0f);
    cam->aimOffset = aimPosition;
    cam->zooming = zooming;
  }

  // 2. A speed boost eases back toward none.
  if (CharacterMotor* m = motor.Get()) m->boostMults += (1.0f - m->boostMults) * dt;

  // 3. Damped look.
  if (std::isfinite(mouseDirection.x) && std::isfinite(mouseDirection.y)) {
    // The targets accumulate, so a single NaN let in here would stay in the rotation for good.
    rotationXtemp += mouseDirection.x * sensitivityX * sensitivityXMult;
    rotationYtemp += mouseDirection.y * sensitivityY * sensitivityYMult;
  }
  // With the default DampingSpeed of 300, a frame of 1/60 s gives a factor of 5, clamped to 1: the
  // view reaches its target at once. Smaller values make it trail.
  rotationX = Lerp(rotationX, rotationXtemp, DampingSpeed * dt);
  rotationY = Lerp(rotationY, rotationYtemp, DampingSpeed * dt);
  // Both values are reset together; clearing only one would make the smoothed yaw spin back
  // through a whole turn.
  if (rotationX >= 360.0f || rotationX <= -360.0f) rotationX = rotationXtemp = 0.0f;

  // 4. The kick fades.
  kickPower -= kickPower / 20.0f;

  // 5. The body state sets how far up and down the player may look.
  if (CharacterSystem* body = character.Get()) {
    const auto index = static_cast<size_t>(body->MovementIndex.Get());
    // A state without a preset keeps the limits already in force.
    if (index < body->MovementPreset.size()) {
      minimumY = body->MovementPreset[index].FPSCameraMinY;
      maximumY = body->MovementPreset[index].FPSCameraMaxY;
    }
  }
  rotationY = ClampAngle(rotationY, minimumY, maximumY);
  // The target is clamped too. Otherwise pushing to 90 against a limit of 60 would store 30
  // degrees that the player must undo before the view moves again.
  rotationYtemp = ClampAngle(rotationYtemp, minimumY, maximumY);

  // 6. Yaw turns the body, pitch tilts the camera (a positive pitch looks up).
  transform().SetLocalRotation(originalRotation * eng::math::Euler(0.0f, rotationX + kickPower.x, 0.0f));
  // The kick is added after the clamp and never stored in rotationY, so it may pass the limits
  // briefly and the view settles back as it fades.
  if (cam) cam->transform().SetLocalEulerAngles(glm::vec3(-(rotationY + kickPower.y), 0.0f, 0.0f));
}

}  // namespace game
