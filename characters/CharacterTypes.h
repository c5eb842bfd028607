#pragma once
namespace game {
// Makes the damage model's and the character system's components known to the scene loader.
void RegisterCharacterTypes();
}  // namespace game
