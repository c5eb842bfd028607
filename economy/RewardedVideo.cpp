/*
 * Runs the ads around a player's death. Start prepares an interstitial and the shared rewarded
 * video; ShowRewardedVideo then either offers the revive button or falls back to an interstitial,
 * and Show plays the video. The video's events come back through OnVideo, which asks for the
 * revive, updates the death screen and loads the next video. The stored revive flag carries the
 * alternation from one death to the next.
 */
#include "economy/RewardedVideo.h"

#include "characters/CharacterSystem.h"
#include "core/Quarnel.h"
#include "economy/AdSettings.h"
#include "engine/runtime/Routine.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/store/KeyValueStore.h"
#include "network/PlayerManager.h"

namespace game {
namespace {

// The slot is taken by reference so that the replacement ad lands in the owner's member, ready for
// the next call.
eng::Routine ShowInterstitialLater(RewardedVideo& owner, std::shared_ptr<eng::ads::Ad>& slot) {
  co_await eng::WaitSeconds{RewardedVideo::kInterstitialDelaySeconds};
  eng::Runtime& rt = owner.runtime();
  if (slot && slot->IsLoaded()) {
    rt.log().Info("ADMOB SHOW");
    slot->Show();
  } else {
    rt.log().Info("ADMOB NOT LOAD");
  }
  if (auto* ads = rt.GetModule<eng::ads::AdService>()) {
    // The unit id is read from the old ad before the slot is overwritten.
    const std::string unit = slot ? slot->UnitId() : std::string();
    slot = ads->CreateInterstitial(unit);
    slot->Load();
  }
}

}  // namespace

std::string RewardedVideo::UnitOfVideo() const { return AdId(DeviceAdSettings(runtime()).rewardedUnit, RewardID); }

void RewardedVideo::Start() {
  eng::Runtime& rt = runtime();
  auto* ads = rt.GetModule<eng::ads::AdService>();
  // Without an ad service the video pointer stays null, which the other methods check before use.
  if (!ads) return;
  const AdSettings& ids = DeviceAdSettings(rt);
  ads->Initialize(AdId(ids.appId, AppID));
  InterstitialAd = ads->CreateInterstitial(AdId(ids.interstitialUnit, InterstitialAdUnitID));
  InterstitialAd->Load();
  rewardBasedVideo = &ads->SharedRewardedVideo();
  // Subscribing before the first request lets OnVideo hear the outcome of that load too.
  handler_ = rewardBasedVideo->Subscribe([this](eng::ads::AdEvent e, const std::string&) { OnVideo(e); });
  RequestVideo();
}

void RewardedVideo::OnDestroy() {
  // The video object is shared and the handler captures this component, so it must be removed
  // before the component goes.
  if (rewardBasedVideo) rewardBasedVideo->Unsubscribe(handler_);
}

void RewardedVideo::RequestVideo() {
  if (rewardBasedVideo) rewardBasedVideo->Load(UnitOfVideo());
}

void RewardedVideo::ShowRewardedVideo() {
  eng::KeyValueStore& store = runtime().store();
  eng::Log& log = runtime().log();
  log.Info(std::to_string(store.GetInt(kReviveKey)));
  // With no video ready, the flag and the button stay untouched.
  if (!rewardBasedVideo || !rewardBasedVideo->IsLoaded()) {
    ShowAds();
    return;
  }
  if (!store.HasKey(kReviveKey)) {
    log.Info("PAssouaqui4");
  } else if (store.GetInt(kReviveKey) == 1) {
    log.Info("PAssouaqui2");
    ShowAds();
    SetButton(false);
    SetZerar(true);
    // Clearing the flag lets the following death offer a revive again: flag 0 offers, Show sets 1,
    // the next death gets the interstitial and returns it to 0.
    store.SetInt(kReviveKey, 0);
    return;
  } else {
    log.Info("PAssouaqui3");
  }
  SetButton(true);
}

void RewardedVideo::Show() {
  SetZerar(false);  // the survival time waits for the video's end
  if (rewardBasedVideo) rewardBasedVideo->Show();
  SetButton(false);
  runtime().log().Info("PAssouaqui");
  // Set as soon as the video is started, so closing it early also uses up the offer.
  runtime().store().SetInt(kReviveKey, 1);
}

void RewardedVideo::ShowAds() { runtime().StartRoutine(*this, ShowInterstitialLater(*this, InterstitialAd)); }

void RewardedVideo::OnVideo(eng::ads::AdEvent e) {
  switch (e) {
    case eng::ads::AdEvent::Rewarded:
      runtime().store().SetInt(kReviveKey, 1);
      SetButton(false);
      // The host decides: it revives only the sender's own body, and only while it is dead.
      // A body the countdown already brought back is not asked for again.
      if (DamageManager* body = LocalCharacter(); body && !body->IsAlive) body->Revive();
      RequestVideo();
      break;
    case eng::ads::AdEvent::Closed:
      SetButton(false);
      ZerarTempo();
      RequestVideo();
      SetZerar(true);
      break;
    case eng::ads::AdEvent::FailedToLoad:
      ShowAds();
      SetButton(false);
      ZerarTempo();
      SetZerar(true);
      RequestVideo();
      break;
    default:
      break;
  }
}

DamageManager* RewardedVideo::LocalCharacter() const {
  eng::Runtime& rt = runtime();
  if (PlayerManager* players = Quarnel(rt).playerManager.Get()) {
    if (CharacterSystem* body = players->PlayingCharacter.Get()) return body;
  }
  for (CharacterSystem* body : rt.FindObjectsOfType<CharacterSystem>(true)) {
    if (body->isLocalPlayer()) return body;
  }
  return nullptr;
}

void RewardedVideo::SetButton(bool shown) {
  if (eng::GameObject* button = BotaoReviver.Get()) button->SetActive(shown);
}

void RewardedVideo::SetZerar(bool value) {
  // The screen is reached by method name, so renaming the method there breaks this call without a
  // compile error.
  if (eng::GameObject* screen = TEMPO.Get()) screen->SendMessage("SetZerar", value);
}

void RewardedVideo::ZerarTempo() {
  if (eng::GameObject* screen = TEMPO.Get()) screen->SendMessage("ZerarTempo");
}

}  // namespace game
