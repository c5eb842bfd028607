#pragma once
// Whether look and fire input is live on this device, and whether the on-screen control set drives
// the player. Kept per device (one runtime), not in a process global: a test's host and clients each
// have their own. Locking also locks and hides the pointer of the device's input.
namespace eng {
class Runtime;
}

namespace game {

class MouseLock {
 public:
  static bool MouseLocked(eng::Runtime& rt);
  static void SetMouseLocked(eng::Runtime& rt, bool locked);
  static bool IsMobileControl(eng::Runtime& rt);
  static void SetMobileControl(eng::Runtime& rt, bool mobile);
};

}  // namespace game
