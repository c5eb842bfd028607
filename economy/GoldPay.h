#pragma once
// Pays gold into the device's wallet: the balance under "Gold" in the store, read and written at once.
#include "engine/runtime/Runtime.h"
#include "engine/store/KeyValueStore.h"

namespace game {

inline constexpr const char* kGoldKey = "Gold";

inline void PayGold(eng::Runtime& rt, int amount) {
  eng::KeyValueStore& store = rt.store();
  store.SetInt(kGoldKey, store.GetInt(kGoldKey) + amount);
}

}  // namespace game
