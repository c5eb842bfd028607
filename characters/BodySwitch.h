#pragma once
// Turning a walking body's parts on or off together, as the human and animal bodies both do when
// they die, respawn or take a seat: its control parts, its motor, its walker and its seat.
namespace eng {
class CharacterController;
}

namespace game {

class CharacterMotor;
class CharacterSystem;

void SetBodyPartsEnabled(CharacterSystem& body, CharacterMotor* motor, eng::CharacterController* walker, bool enable);

}  // namespace game
