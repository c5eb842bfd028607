#pragma once
namespace game {
// Makes the item components known to the scene loader.
void RegisterItemTypes();
}  // namespace game
