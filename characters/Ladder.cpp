/*
 * Passes a touching body's forward input to its controller's Climb; bodies without an
 * FPSController are ignored.
 */
#include "characters/Ladder.h"

#include "characters/FPSController.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"

namespace game {

void Ladder::OnTriggerStay(eng::Collider& other) {
  FPSController* fps = other.gameObject().GetComponent<FPSController>();
  if (fps) fps->Climb(fps->inputDirection.z);
}

}  // namespace game
