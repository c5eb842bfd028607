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
  // Screens that need the pointer (the death screen, the crafting screen) hold it while they are
  // shown: the pointer stays free and no click plays. When the last one lets go, the player's own
  // controls take the pointer back (TakeRelock); a scene left meanwhile (the menu) keeps it free.
  static void HoldPointer(eng::Runtime& rt, const void* screen, bool held);
  static bool PointerHeld(eng::Runtime& rt);
  static bool TakeRelock(eng::Runtime& rt);
};

}  // namespace game
