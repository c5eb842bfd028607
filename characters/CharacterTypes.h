#pragma once
namespace game {
// Makes the damage model's components known to the scene loader.
void RegisterCharacterTypes();
}  // namespace game
