#pragma once

namespace game {

// Makes the economy's components known to scene data.
void RegisterEconomyTypes();

}  // namespace game
