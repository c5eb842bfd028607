#include "engine/rewards/DailyRewards.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "engine/runtime/Format.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/KeyValueStore.h"

namespace eng::rewards {
namespace {

struct Single {
  Ref<DailyRewards> instance;
};

int64_t LocalDayNow() { return fmt::DateTime::Local(std::time(nullptr)).DaysSinceEpoch(); }

}  // namespace

DailyRewards* DailyRewards::Instance(Runtime& rt) { return rt.State<Single>().instance.Get(); }

void DailyRewards::Awake() {
  Single& one = runtime().State<Single>();
  if (!one.instance) one.instance = this;
}

void DailyRewards::OnDestroy() {
  Single& one = runtime().State<Single>();
  if (one.instance.Get() == this) one.instance.Reset();
}

int64_t DailyRewards::Today() const { return today ? today() : LocalDayNow(); }

Reward DailyRewards::GetReward(int day) const {
  if (day < 0 || day >= static_cast<int>(rewards.size())) return {};
  return rewards[day];
}

int DailyRewards::NextDay() const {
  const int day = runtime().store().GetInt(kDayKey, 0);
  return rewards.empty() ? 0 : std::clamp(day, 0, static_cast<int>(rewards.size()) - 1);
}

bool DailyRewards::CanClaim() const {
  if (rewards.empty()) return false;
  KeyValueStore& store = runtime().store();
  // A claim dated after today (a clock set back) still counts as today's.
  return !store.HasKey(kLastKey) || Today() > store.GetInt(kLastKey);
}

bool DailyRewards::ClaimPrize() {
  if (!CanClaim()) return false;
  const int day = NextDay();
  KeyValueStore& store = runtime().store();
  store.SetInt(kDayKey, (day + 1) % static_cast<int>(rewards.size()));
  store.SetInt(kLastKey, static_cast<int>(Today()));
  auto handlers = handlers_;
  for (auto& h : handlers) h.second(day);
  return true;
}

int DailyRewards::Subscribe(std::function<void(int)> handler) {
  handlers_.emplace_back(nextHandler_, std::move(handler));
  return nextHandler_++;
}

void DailyRewards::Unsubscribe(int id) {
  handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [id](const auto& h) { return h.first == id; }),
                  handlers_.end());
}

}  // namespace eng::rewards
