#pragma once
// Registers the component types of the game's core, its save store and its network manager, so scene
// data can name them.
namespace game {

void RegisterCoreTypes();

}  // namespace game
