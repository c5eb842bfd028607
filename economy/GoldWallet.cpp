/*
 * Reads and changes the gold balance, builds the keys for life and best times, and prices coins.
 * EarnGold and SpendGold both start from ReadGold, so a negative or damaged balance counts as 0
 * before the change is written back as a checked record.
 */
#include "economy/GoldWallet.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/store/KeyValueStore.h"
#include "network/PlayerManager.h"

namespace game {

int ReadGold(eng::KeyValueStore& store) {
  const int gold = store.KindOf(kGoldKey) == eng::KeyValueStore::Kind::Int ? store.GetInt(kGoldKey, 0)
                                                                            : store.GetCheckedInt(kGoldKey).value_or(0);
  return gold < 0 ? 0 : gold;
}

int EarnGold(eng::KeyValueStore& store, int amount) {
  // Adding in 64 bits lets the sum pass INT_MAX without overflow, so the next line can cap it.
  const int64_t sum = static_cast<int64_t>(ReadGold(store)) + (amount > 0 ? amount : 0);
  const int gold = sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
  store.SetCheckedInt(kGoldKey, gold);
  return gold;
}

bool SpendGold(eng::KeyValueStore& store, int price) {
  // A negative price would otherwise pass the balance test and add gold.
  if (price < 0) return false;
  const int gold = ReadGold(store);
  if (gold < price) return false;
  store.SetCheckedInt(kGoldKey, gold - price);
  return true;
}

std::string LifeTimeKey(const eng::KeyValueStore& store, int buildIndex) {
  return store.GetString(PlayerManager::kPlayerKeyStoreKey) + std::to_string(buildIndex);
}

std::string BestTimeKey(const eng::KeyValueStore& store, int buildIndex) { return LifeTimeKey(store, buildIndex) + "T"; }

int CoinValue(float lifeSeconds, float roll) {
  float t = std::isfinite(lifeSeconds) ? std::nearbyint(lifeSeconds) : 0.0f;  // halves to even
  if (t < 100.0f) t = 100.0f;
  if (t > static_cast<float>(INT_MAX / 2)) t = static_cast<float>(INT_MAX / 2);
  const int v = roll < 1.5f ? 1 : 2;
  // A life of 250.4 s with roll 1.7 gives 250 x 2 / 100 = 5.
  return static_cast<int>((static_cast<int64_t>(t) * v) / 100);
}

}  // namespace game
