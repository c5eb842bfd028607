#include "characters/MouseLock.h"

#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"

namespace game {

namespace {

struct MouseLockState {
  bool locked = false;
  bool mobile = false;
};

MouseLockState& State(eng::Runtime& rt) { return rt.State<MouseLockState>(); }

}  // namespace

bool MouseLock::MouseLocked(eng::Runtime& rt) {
  // The pointer freed by the window (Escape, lost focus) frees look input as well.
  if (auto* input = rt.GetModule<eng::Input>()) return State(rt).locked && input->PointerLocked();
  return State(rt).locked;
}

void MouseLock::SetMouseLocked(eng::Runtime& rt, bool locked) {
  State(rt).locked = locked;
  if (auto* input = rt.GetModule<eng::Input>()) input->SetPointerLocked(locked);
}

bool MouseLock::IsMobileControl(eng::Runtime& rt) { return State(rt).mobile; }
void MouseLock::SetMobileControl(eng::Runtime& rt, bool mobile) { State(rt).mobile = mobile; }

}  // namespace game
