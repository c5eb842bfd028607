/*
 * Moves a collider tagged Player to Local's position when it enters the trigger; without a Local
 * nothing happens.
 */
#include "vehicles/Teleport.h"

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace game {

void Teleport::OnTriggerEnter(eng::Collider& other) {
  if (!Local || !other.gameObject().CompareTag("Player")) return;
  other.transform().SetPosition(Local->transform().position());
}

}  // namespace game
