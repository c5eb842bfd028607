/*
 * Pays one reward per local calendar day from a list that starts over at its end. Progress is held
 * in the runtime's store, as the index of the next reward and the day number of the last claim,
 * and both the claim rule and the screen read it there. A claim writes the two values first and
 * then runs the subscribed handlers. The first component to wake in a runtime serves as its
 * instance.
 */
#include "engine/rewards/DailyRewards.h"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "engine/runtime/Format.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Gui.h"

namespace eng::rewards {
namespace {

struct Single {
  Ref<DailyRewards> instance;
};

// Goes through the local date, so the day changes at local midnight and not at midnight UTC.
int64_t LocalDayNow() { return fmt::DateTime::Local(std::time(nullptr)).DaysSinceEpoch(); }

}  // namespace

DailyRewards* DailyRewards::Instance(Runtime& rt) { return rt.State<Single>().instance.Get(); }

void DailyRewards::Awake() {
  Single& one = runtime().State<Single>();
  if (!one.instance) one.instance = this;
}

void DailyRewards::OnDestroy() {
  Single& one = runtime().State<Single>();
  // Only the registered component clears the slot; destroying a second one leaves the first in
  // place.
  if (one.instance.Get() == this) one.instance.Reset();
}

int64_t DailyRewards::Today() const { return today ? today() : LocalDayNow(); }

Reward DailyRewards::GetReward(int day) const {
  if (day < 0 || day >= static_cast<int>(rewards.size())) return {};
  return rewards[day];
}

int DailyRewards::NextDay() const {
  const int day = runtime().store().GetInt(kDayKey, 0);
  // The clamp covers a stored index beyond a list that has since become shorter: 6 with five
  // rewards gives 4.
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
  // With seven rewards, day 6 is followed by 0. CanClaim has already ruled out an empty list, so
  // the divisor is not zero.
  store.SetInt(kDayKey, (day + 1) % static_cast<int>(rewards.size()));
  store.SetInt(kLastKey, static_cast<int>(Today()));
  // Handlers run from a copy, so one may subscribe or unsubscribe during the call without
  // upsetting the loop.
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

void DailyRewards::OnGUI() {
  auto* gui = runtime().GetModule<ui::Gui>();
  if (!ShowScreen || !gui) return;
  const float w = 420.0f, row = 34.0f;
  const float h = 120.0f + row * static_cast<float>(rewards.size());
  const float x = (static_cast<float>(gui->ScreenWidth()) - w) / 2.0f;
  const float y = (static_cast<float>(gui->ScreenHeight()) - h) / 2.0f;
  gui->Box({x, y, w, h}, "Daily rewards");
  const bool open = CanClaim();
  const int next = NextDay();
  for (size_t i = 0; i < rewards.size(); ++i) {
    const bool mark = static_cast<int>(i) == next;
    gui->Label({x + 20, y + 40 + row * static_cast<float>(i), w - 40, row},
               std::string(mark ? "> " : "  ") + "Day " + std::to_string(i + 1) + ": " +
                   std::to_string(rewards[i].reward) + " " + rewards[i].unit);
  }
  const float buttons = y + h - 60;
  // The button is drawn on closed days too, but pressing it then does nothing.
  if (gui->Button({x + 20, buttons, 180, 44}, open ? "Claim" : "Come back tomorrow") && open) {
    if (onClaimPressed) {
      onClaimPressed();
    } else {
      ClaimPrize();
    }
  }
  if (gui->Button({x + w - 200, buttons, 180, 44}, "Close")) ShowScreen = false;
}

}  // namespace eng::rewards
