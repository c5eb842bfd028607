#pragma once
// The local player's first-person controller: turns the input reader's commands into walking,
// mouse-look (with damping, zoom-scaled sensitivity, the body preset's pitch limits and a recoil
// kick), zoom, climbing, interaction and orders to the item in the hands.
//
//   fps->MoveCommand({h, 0, v}, jump);
//   fps->Aim({mouseX, mouseY});
//   fps->Trigger1(fireHeld);
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Types.h"

namespace game {

class CharacterDriver;
class CharacterSystem;
class CharacterMotor;
class FPSCamera;
class FPSItemEquipment;
class PlayerView;

class FPSController : public eng::Behaviour {
 public:
  VK_COMPONENT(FPSController)
  eng::Ref<CharacterSystem> character;
  eng::Ref<CharacterMotor> motor;
  eng::Ref<CharacterDriver> Driver;
  glm::vec3 inputDirection{0.0f};
  glm::vec2 mouseDirection{0.0f};
  eng::Ref<game::PlayerView> PlayerView;
  float sensitivityXMult = 1.0f;
  float sensitivityYMult = 1.0f;
  float sensitivityX = 15.0f;
  float sensitivityY = 15.0f;
  float DampingSpeed = 300.0f;
  float minimumX = -360.0f;
  float maximumX = 360.0f;
  float minimumY = -60.0f;
  float maximumY = 60.0f;
  float delayMouse = 0.5f;
  float rotationX = 0.0f;
  float rotationY = 0.0f;
  float rotationXtemp = 0.0f;
  float rotationYtemp = 0.0f;
  glm::quat originalRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec2 kickPower{0.0f};
  float fovTemp = 40.0f;
  float fovTarget = 40.0f;
  glm::vec3 aimPosition{0.0f};
  bool zooming = false;
  glm::vec3 climbDirection{0.0f};

  void MoveCommand(const glm::vec3& direction, bool jump);
  void Move(const glm::vec3& directionVector);
  void Jump(bool jump);
  void Sprint(bool sprint);
  void Aim(const glm::vec2& direction) { mouseDirection = direction; }
  void Kick(const glm::vec2& power) { kickPower = power; }
  void Boost(float mult);
  void Climb(float speed);
  void Zoom(float zoom);
  void Zoom(float zoom, const glm::vec3& offset);
  void HideGun(bool visible);
  void SwithView();
  void SwithSideView();
  void Sit();
  FPSItemEquipment* FPSItem() const;
  void Trigger1(bool fire);
  void Trigger2(bool fire);
  void Reload();
  void Interactive();
  void NPC();
  void Checking();
  // Seated in a car: the walking axes and jump steer, drive and brake it instead.
  void Drive(const glm::vec2& axis, bool jump);
  void OutVehicle();
  void Stun(float val) {}

  // The first-person camera of the player view, when there is one.
  FPSCamera* Camera() const;
  // Where the player aims: the camera's aiming node, or the body's own eye when it has none.
  glm::vec3 AimOrigin() const;
  glm::vec3 AimForward() const;
  // The main camera's position (the shot leaves from there).
  glm::vec3 EyePosition() const;

  void Awake() override;
  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("PlayerView", &FPSController::PlayerView);
    t.Field("sensitivityX", &FPSController::sensitivityX);
    t.Field("sensitivityY", &FPSController::sensitivityY);
    t.Field("DampingSpeed", &FPSController::DampingSpeed);
    t.Field("minimumX", &FPSController::minimumX);
    t.Field("maximumX", &FPSController::maximumX);
    t.Field("minimumY", &FPSController::minimumY);
    t.Field("maximumY", &FPSController::maximumY);
    t.Field("delayMouse", &FPSController::delayMouse);
    t.Field("fovTemp", &FPSController::fovTemp);
  }

 private:
  bool LooksLive() const;
  void Look();
};

}  // namespace game
