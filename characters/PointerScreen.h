#pragma once
// On a screen that is worked with the pointer (the death screen, the crafting screen): while it is
// shown the pointer is free and clicks do not play; when it goes, the pointer is locked again.
#include "characters/MouseLock.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Types.h"

namespace game {

class PointerScreen : public eng::Behaviour {
 public:
  VK_COMPONENT(PointerScreen)
  void OnEnable() override { MouseLock::HoldPointer(runtime(), this, true); }
  void OnDisable() override { MouseLock::HoldPointer(runtime(), this, false); }
  static void Describe(auto&) {}
};

}  // namespace game
