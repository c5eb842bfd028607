#pragma once
// What the executable adds to a bare runtime: the game's component types and the device's modules.
#include "engine/runtime/Runtime.h"

namespace app {

inline constexpr const char* kGameVersion = "0.1.0";

// Registers every component type that scene data may name.
void RegisterGameTypes();
// Adds the modules a playing device has (physics, network, input, audio, interface, window).
// `servicesAddress` is where the online services answer ("host:port"); empty runs them in-process.
void AddModules(eng::Runtime& rt, bool headless, const std::string& servicesAddress = {});

}  // namespace app
