#pragma once
// Every component type, the engine's and the game's, that scene data may name. The executable adds
// its own demo components on top; tests and fuzz targets call this to load the game's own data.

namespace game {

void RegisterGameTypes();

}  // namespace game
