#pragma once
// The death screen's revive offer: a rewarded video brings the local player's dead body back where it
// fell. After a revive the next death offers none and shows an interstitial instead.
#include <memory>
#include <string>

#include "engine/ads/Ads.h"
#include "engine/scene/Component.h"
#include "engine/scene/Types.h"

namespace game {

class DamageManager;

class RewardedVideo : public eng::Behaviour {
 public:
  VK_COMPONENT(RewardedVideo)
  // 1: the latest death started or was paid a revive, so the next one offers none.
  static constexpr const char* kReviveKey = "REVIVE";
  static constexpr float kInterstitialDelaySeconds = 1.0f;

  std::string AppID, InterstitialAdUnitID, RewardID;
  // The death screen: told "ZerarTempo" to record the survival time, and "SetZerar" whether it may.
  eng::Ref<eng::GameObject> TEMPO;
  eng::Ref<eng::GameObject> BotaoReviver;

  void ShowRewardedVideo();
  void Show();
  void ShowAds();

  void Start() override;
  void OnDestroy() override;

  static void Describe(auto& t) {
    t.Field("AppID", &RewardedVideo::AppID);
    t.Field("InterstitialAdUnitID", &RewardedVideo::InterstitialAdUnitID);
    t.Field("RewardID", &RewardedVideo::RewardID);
    t.Field("TEMPO", &RewardedVideo::TEMPO);
    t.Field("BotaoReviver", &RewardedVideo::BotaoReviver);
    t.Method("ShowRewardedVideo", &RewardedVideo::ShowRewardedVideo);
    t.Method("Show", &RewardedVideo::Show);
    t.Method("ShowAds", &RewardedVideo::ShowAds);
  }

 private:
  void OnVideo(eng::ads::AdEvent e);
  void RequestVideo();
  void SetButton(bool shown);
  void SetZerar(bool value);
  void ZerarTempo();
  // The body this device plays: the player manager's, else the one whose identity is this device's.
  DamageManager* LocalCharacter() const;

  std::string UnitOfVideo() const;
  std::shared_ptr<eng::ads::Ad> InterstitialAd;
  eng::ads::Ad* rewardBasedVideo = nullptr;
  int handler_ = 0;
};

}  // namespace game
