#pragma once
// The registry bootstrap: at its creation it points every registry entry at the manager of that type
// found in the loaded scenes, so each scene with managers carries one of these.
#include "engine/scene/Component.h"
#include "engine/scene/Types.h"

namespace game {

class QuarnelManager : public eng::Behaviour {
 public:
  VK_COMPONENT(QuarnelManager)
  void Awake() override;
};

}  // namespace game
