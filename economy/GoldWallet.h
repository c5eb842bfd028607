#pragma once
// The device's gold: one integer under "Gold" in its store, shared by every character on the
// device and never sent over the network. Earnings add to what is stored at that moment (stopping
// at the largest int instead of wrapping); a purchase is refused when the balance is below the price.
#include <string>

namespace eng {
class KeyValueStore;
}

namespace game {

inline constexpr const char* kGoldKey = "Gold";

// The balance is a checked record: a damaged one is set aside and logged by the store and reads as
// 0; a plain number written before gold was checked is still read. A negative balance reads as 0.
int ReadGold(eng::KeyValueStore& store);
// Adds `amount` (ignored when not positive); returns the new balance.
int EarnGold(eng::KeyValueStore& store, int amount);
// Takes `price` when the balance covers it; false (nothing written) otherwise.
bool SpendGold(eng::KeyValueStore& store, int price);

// The life-time key of the character named by "PlayerK" in the scene of `buildIndex`, and its
// best-time key.
std::string LifeTimeKey(const eng::KeyValueStore& store, int buildIndex);
std::string BestTimeKey(const eng::KeyValueStore& store, int buildIndex);

// What a coin pays for a life of `lifeSeconds`: (T x V) div 100, T the life rounded (halves to
// even) and at least 100, V = 1 or 2 from `roll` in [1, 2] (2 from 1.5 on).
int CoinValue(float lifeSeconds, float roll);

}  // namespace game
