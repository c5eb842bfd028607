#pragma once
namespace game {
// Makes the components of the damage model, the character system and the survival needs known to
// the scene loader.
void RegisterCharacterTypes();
}  // namespace game
