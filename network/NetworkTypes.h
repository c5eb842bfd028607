#pragma once
// Registers the network manager, the shared networked object and the matchmaking screens with the
// type registry, so scenes can name them.
namespace game {
void RegisterNetworkTypes();
}
