#pragma once
// Reads the device's input for the local player's own body and gives it to the first-person
// controller: walking, jumping, crouching, interaction, sprint, look and fire (only while the mouse
// is locked), zoom, the view switches and reload. Actions are named buttons of the input map, so the
// settings file can bind them to other keys.
#include "engine/runtime/Runtime.h"
#include "engine/scene/Types.h"

namespace game {

class FPSController;

class FPSInputController : public eng::Behaviour {
 public:
  VK_COMPONENT(FPSInputController)
  eng::Ref<FPSController> fpsControl;

  void Start() override;
  void Update() override;

  static void Describe(auto& t) { t.Field("fpsControl", &FPSInputController::fpsControl); }

 private:
  bool OwnBody() const;
  bool lockedOnce_ = false;
};

// Bodies (and their other parts) drive everything else from the same named actions.
namespace actions {
inline constexpr const char* kCrouch = "Crouch";
inline constexpr const char* kInteract = "Interact";
inline constexpr const char* kTalk = "Talk";
inline constexpr const char* kSprint = "Sprint";
inline constexpr const char* kSwitchView = "SwitchView";
inline constexpr const char* kSwitchSide = "SwitchSide";
inline constexpr const char* kReload = "Reload";
}  // namespace actions

}  // namespace game
