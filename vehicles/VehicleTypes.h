#pragma once

namespace game {

// Registers every vehicle component with the type registry.
void RegisterVehicleTypes();

}  // namespace game
