/*
 * Keeps one advertising component alive per runtime and routes its full-screen ads. Start takes
 * the slot in AdsInstance, creates the three ads and begins loading them; a later copy destroys
 * its own object instead. ShowAd plays an interstitial only when it is already loaded, while
 * ShowRequest puts the rewarded ad in front of the daily claim, and both ask for the next load.
 */
#include "economy/AdmobTesk.h"

#include "economy/AdSettings.h"
#include "engine/runtime/Routine.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"

namespace game {
namespace {

struct AdsInstance {
  eng::Ref<AdmobTesk> instance;
};

eng::Routine ShowThenReload(eng::ads::Ad* ad, float delay) {
  co_await eng::WaitSeconds{delay};
  ad->Show();
  ad->Load();
}

}  // namespace

AdmobTesk* AdmobTesk::instance(eng::Runtime& rt) { return rt.State<AdsInstance>().instance.Get(); }

void AdmobTesk::Start() {
  eng::Runtime& rt = runtime();
  gameObject().DontDestroyOnLoad();
  AdsInstance& one = rt.State<AdsInstance>();
  // A duplicate leaves before any ad is created, so its three ad pointers stay null.
  if (one.instance && one.instance.Get() != this) {
    rt.Destroy(&gameObject());
    return;
  }
  one.instance = this;
  auto* ads = rt.GetModule<eng::ads::AdService>();
  // Without an ad service the pointers stay null: ShowAd then does nothing and ShowRequest claims
  // straight away.
  if (!ads) return;
  const AdSettings& ids = DeviceAdSettings(rt);
  ads->Initialize(ids.appId, [] {});
  interstitial = ads->CreateInterstitial(AdId(ids.interstitialUnit, adUnitId));
  interstitialLoad = ads->CreateInterstitial(AdId(ids.loadingInterstitialUnit, adUnitIDload));
  CoinPremio = ads->CreateRewarded(AdId(ids.rewardedUnit, RewardID));
  CoinPremio->Subscribe([this](eng::ads::AdEvent e, const std::string& message) {
    eng::Log& log = runtime().log();
    switch (e) {
      case eng::ads::AdEvent::Loaded: log.Info("HandleRewardedAdLoaded event received"); break;
      case eng::ads::AdEvent::FailedToLoad:
        log.Info("HandleRewardedAdFailedToLoad event received with message: " + message);
        break;
      case eng::ads::AdEvent::Opened: log.Info("HandleRewardedAdOpening event received"); break;
      case eng::ads::AdEvent::FailedToShow:
        log.Info("HandleRewardedAdFailedToShow event received with message: " + message);
        break;
      case eng::ads::AdEvent::Closed: log.Info("HandleRewardedAdClosed event received"); break;
      // Only this event leads to a claim; Closed alone just writes a log line.
      case eng::ads::AdEvent::Rewarded: Claim(); break;
    }
  });
  interstitial->Load();
  interstitialLoad->Load();
  CoinPremio->Load();
}

void AdmobTesk::OnDestroy() {
  AdsInstance& one = runtime().State<AdsInstance>();
  // A destroyed duplicate must not clear the slot the survivor holds.
  if (one.instance.Get() == this) one.instance.Reset();
}

void AdmobTesk::ShowAd(bool Loading) {
  eng::ads::Ad* ad = Loading ? interstitialLoad.get() : interstitial.get();
  if (!ad) return;
  // An ad that is not ready is skipped for this call; the load serves a later one.
  if (!ad->IsLoaded()) {
    ad->Load();
    return;
  }
  runtime().StartRoutine(*this, ShowThenReload(ad, Loading ? kLoadingDelaySeconds : 0.0f));
}

void AdmobTesk::ShowRequest() {
  if (CoinPremio && CoinPremio->IsLoaded()) {
    CoinPremio->Show();  // the claim follows the reward
  } else {
    Claim();
  }
  if (CoinPremio) CoinPremio->Load();
}

void AdmobTesk::Claim() {
  if (eng::rewards::DailyRewards* rewards = RewardDaily.Get()) rewards->ClaimPrize();
}

}  // namespace game
