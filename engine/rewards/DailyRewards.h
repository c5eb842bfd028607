#pragma once
// The daily-rewards layer: one reward component per device with a reward for each day of its cycle,
// a claim operation and a claim event carrying the day claimed. It keeps its own day and timer in the
// store: one claim per calendar day, the day index moving on with each claim and wrapping at the end.
//
//   auto* rewards = DailyRewards::Instance(rt);
//   int h = rewards->Subscribe([](int day) { ... rewards->GetReward(day).reward ... });
//   rewards->ClaimPrize();
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Types.h"

namespace eng {
class Runtime;
}

namespace eng::rewards {

struct Reward {
  std::string unit;  // what is paid, as the screen names it
  int reward = 0;
  static void Describe(auto& t) {
    t.Field("unit", &Reward::unit);
    t.Field("reward", &Reward::reward);
  }
};

class DailyRewards : public Behaviour {
 public:
  VK_COMPONENT(DailyRewards)
  static constexpr const char* kDayKey = "DailyRewards.day";
  static constexpr const char* kLastKey = "DailyRewards.lastDay";

  std::vector<Reward> rewards;
  // Days since the epoch in local time; tests replace it.
  std::function<int64_t()> today;

  static DailyRewards* Instance(Runtime& rt);

  // The reward of `day`; an empty reward outside the list.
  Reward GetReward(int day) const;
  // The day the next claim pays, and whether it may be claimed today.
  int NextDay() const;
  bool CanClaim() const;
  // Claims today's reward: the claim event runs with the day. False (nothing happens) when today's
  // was claimed already or there are no rewards.
  bool ClaimPrize();
  int Subscribe(std::function<void(int)> handler);
  void Unsubscribe(int id);

  // Its own screen (immediate-mode): the days with today's marked, a claim button and a close button.
  bool ShowScreen = false;
  // What the claim button does; unset, it claims at once.
  std::function<void()> onClaimPressed;
  void OnGUI() override;

  void Awake() override;
  void OnDestroy() override;

  static void Describe(auto& t) {
    t.Field("rewards", &DailyRewards::rewards);
    t.Field("ShowScreen", &DailyRewards::ShowScreen);
    t.Method("ClaimPrize", &DailyRewards::ClaimPrizeFromScreen);
    t.Method("OpenScreen", &DailyRewards::OpenScreen);
  }

 private:
  void ClaimPrizeFromScreen() { ClaimPrize(); }
  void OpenScreen() { ShowScreen = true; }
  int64_t Today() const;
  std::vector<std::pair<int, std::function<void(int)>>> handlers_;
  int nextHandler_ = 1;
};

}  // namespace eng::rewards
