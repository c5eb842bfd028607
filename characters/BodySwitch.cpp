/*
 * Switches a body's control parts, motor and walker together, and clears its vehicle seat
 * whichever way the switch goes.
 */
#include "characters/BodySwitch.h"

#include "characters/CharacterMotor.h"
#include "characters/CharacterSeams.h"
#include "characters/CharacterSystem.h"
#include "engine/physics/CharacterController.h"

namespace game {

void SetBodyPartsEnabled(CharacterSystem& body, CharacterMotor* motor, eng::CharacterController* walker, bool enable) {
  for (PlayerControlPart* part : body.gameObject().GetComponentsInChildren<PlayerControlPart>(true)) {
    part->SetControlEnabled(enable);
  }
  if (motor) {
    motor->SetEnabled(enable);
    // Runs on enabling as well as disabling, so neither change carries on from the motor's earlier
    // state.
    motor->Reset();
  }
  if (walker) walker->SetEnabled(enable);
  if (auto* seat = body.gameObject().GetComponent<VehicleSeat>()) seat->NoVehicle();
}

}  // namespace game
