/*
 * Links the daily rewards screen to the wallet while the component is enabled. A press on claim
 * either claims at once or hands the screen to the ad object and requests a video; the claim event
 * then reaches OnClaimPrizeDailyRewards, which adds the gold and saves. Both callbacks capture
 * this component, so OnDisable must remove them.
 */
#include "economy/IntegrationDailyRewards.h"

#include "economy/AdmobTesk.h"
#include "economy/GoldWallet.h"
#include "engine/rewards/DailyRewards.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/store/KeyValueStore.h"

namespace game {

void IntegrationDailyRewards::OnEnable() {
  auto* rewards = eng::rewards::DailyRewards::Instance(runtime());
  if (!rewards) return;
  handler_ = rewards->Subscribe([this](int day) { OnClaimPrizeDailyRewards(day); });
  // The screen's claim plays a rewarded video first when the advertising object is there.
  eng::Ref<eng::rewards::DailyRewards> screen(rewards);
  rewards->onClaimPressed = [this, screen] {
    eng::rewards::DailyRewards* own = screen.Get();
    // The reference is resolved at each press, so a screen that is gone by then ends the press
    // here.
    if (!own) return;
    eng::GameObject* init = runtime().Find(AdmobTesk::kObjectName);
    AdmobTesk* ad = init ? init->GetComponent<AdmobTesk>() : nullptr;
    if (!ad) {
      own->ClaimPrize();
      return;
    }
    ad->RewardDaily = own;
    ad->ShowRequest();
  };
}

void IntegrationDailyRewards::OnDisable() {
  if (auto* rewards = eng::rewards::DailyRewards::Instance(runtime())) {
    if (handler_) rewards->Unsubscribe(handler_);
    rewards->onClaimPressed = nullptr;
  }
  handler_ = 0;
}

void IntegrationDailyRewards::OnClaimPrizeDailyRewards(int day) {
  auto* rewards = eng::rewards::DailyRewards::Instance(runtime());
  if (!rewards) return;
  const eng::rewards::Reward reward = rewards->GetReward(day);
  runtime().log().Info(reward.unit);
  runtime().log().Info(std::to_string(reward.reward));
  EarnGold(runtime().store(), reward.reward);
  // Saving comes after EarnGold so that the written store includes the payment.
  runtime().store().Save();
}

}  // namespace game
