#include "economy/IntegrationDailyRewards.h"

#include "economy/GoldWallet.h"
#include "engine/rewards/DailyRewards.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/KeyValueStore.h"

namespace game {

void IntegrationDailyRewards::OnEnable() {
  if (auto* rewards = eng::rewards::DailyRewards::Instance(runtime())) {
    handler_ = rewards->Subscribe([this](int day) { OnClaimPrizeDailyRewards(day); });
  }
}

void IntegrationDailyRewards::OnDisable() {
  if (auto* rewards = eng::rewards::DailyRewards::Instance(runtime()); rewards && handler_) rewards->Unsubscribe(handler_);
  handler_ = 0;
}

void IntegrationDailyRewards::OnClaimPrizeDailyRewards(int day) {
  auto* rewards = eng::rewards::DailyRewards::Instance(runtime());
  if (!rewards) return;
  const eng::rewards::Reward reward = rewards->GetReward(day);
  runtime().log().Info(reward.unit);
  runtime().log().Info(std::to_string(reward.reward));
  EarnGold(runtime().store(), reward.reward);
  runtime().store().Save();
}

}  // namespace game
