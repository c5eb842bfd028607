/*
 * Keeps the lock flag, the mobile flag and the list of screens holding the pointer in one state
 * object per runtime. A first hold frees the pointer, and the release of the last one only marks a
 * relock as due. TakeRelock hands that mark out, and its caller does the actual locking.
 */
#include "characters/MouseLock.h"

#include <algorithm>
#include <vector>

#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"

namespace game {

namespace {

struct MouseLockState {
  bool locked = false;
  bool mobile = false;
  // Addresses serve as identities only: they are compared, not dereferenced.
  std::vector<const void*> holders;
  bool relock = false;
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

void MouseLock::HoldPointer(eng::Runtime& rt, const void* screen, bool held) {
  std::vector<const void*>& holders = State(rt).holders;
  auto it = std::find(holders.begin(), holders.end(), screen);
  if (held) {
    // A screen that holds twice is listed once, so one release is enough.
    if (it == holders.end()) holders.push_back(screen);
    // A new hold cancels a relock that was due but not yet taken.
    State(rt).relock = false;
    SetMouseLocked(rt, false);
  } else if (it != holders.end()) {
    holders.erase(it);
    if (holders.empty()) State(rt).relock = true;
  }
}

bool MouseLock::TakeRelock(eng::Runtime& rt) {
  MouseLockState& state = State(rt);
  const bool due = state.relock && state.holders.empty();
  // Cleared even when not due, so one release yields at most one relock.
  state.relock = false;
  return due;
}

bool MouseLock::PointerHeld(eng::Runtime& rt) { return !State(rt).holders.empty(); }

}  // namespace game
