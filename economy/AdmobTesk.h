#pragma once
// The device's one advertising component, on the object "ADInit" that survives scene changes: the
// two interstitials (the plain one, and the one shown while a world loads) and the rewarded ad that
// plays before a daily-rewards claim.
#include <memory>
#include <string>

#include "core/InterstitialAd.h"
#include "engine/ads/Ads.h"
#include "engine/rewards/DailyRewards.h"
#include "engine/scene/Component.h"
#include "engine/scene/Types.h"

namespace game {

class AdmobTesk : public eng::Behaviour, public InterstitialAd {
 public:
  VK_COMPONENT(AdmobTesk)
  static constexpr const char* kObjectName = "ADInit";
  static constexpr float kLoadingDelaySeconds = 1.3f;

  std::string adUnitId, adUnitIDload, RewardID;
  eng::Ref<eng::rewards::DailyRewards> RewardDaily;  // handed over by the daily-rewards screen

  // The surviving component of this device, or none.
  static AdmobTesk* instance(eng::Runtime& rt);

  void ShowAd(bool Loading) override;
  void ShowRequest();

  void Start() override;
  void OnDestroy() override;

  static void Describe(auto& t) {
    t.Field("adUnitId", &AdmobTesk::adUnitId);
    t.Field("adUnitIDload", &AdmobTesk::adUnitIDload);
    t.Field("RewardID", &AdmobTesk::RewardID);
    t.Method("ShowAd", &AdmobTesk::ShowAd);
    t.Method("ShowRequest", &AdmobTesk::ShowRequest);
  }

  eng::ads::Ad* Interstitial() const { return interstitial.get(); }
  eng::ads::Ad* LoadingInterstitial() const { return interstitialLoad.get(); }

 private:
  void Claim();
  std::shared_ptr<eng::ads::Ad> interstitial, interstitialLoad, CoinPremio;
};

}  // namespace game
