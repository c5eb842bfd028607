#pragma once
// The crosshair detector of a first-person view. The inventory raises its inventory-full flag here; the
// button panel clears it and shows the inventory-full notice. The world-item scan comes with containers.
#include "engine/runtime/Runtime.h"
#include "engine/scene/Types.h"

namespace game {

class DetectarObjetos_Tesk : public eng::Behaviour {
 public:
  VK_COMPONENT(DetectarObjetos_Tesk)
  bool Inventaryfull = false;
  bool Automatico = false;  // the fire-mode switch: the gun fires on its own at what it aims at
  bool NPCClose = false;    // someone to talk to is in front
  bool itemuse = false;     // the thing in hand is used, not fired
};

}  // namespace game
