#pragma once
// The on-screen control set for touch screens: while the device shows its touch controls it drives
// the local player's body in place of the keyboard reader (the move stick, the aim stick, fire, aim,
// use, reload and jump), and the view buttons act on that body's controller.
#include <vector>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Types.h"

namespace game {

class FPSController;

class MobileController : public eng::Behaviour {
 public:
  VK_COMPONENT(MobileController)
  std::vector<eng::Ref<eng::GameObject>> controls;  // its own children when empty

  void SwithView();
  void SwithSideView();
  void Update() override;

  static void Describe(auto& t) { t.Field("controls", &MobileController::controls); }

 private:
  FPSController* LocalController() const;
};

}  // namespace game
