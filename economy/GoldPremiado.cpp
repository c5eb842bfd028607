/*
 * Offers a rewarded video for gold and counts menu loads between offers in two stored values.
 * Start advances the count and, when the offer is open, subscribes and loads the video; Update
 * reveals the button once the video is ready; OnVideo pays on a reward and closes the offer
 * through UsedUp.
 */
#include "economy/GoldPremiado.h"

#include "economy/AdSettings.h"
#include "economy/GoldWallet.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/store/KeyValueStore.h"

namespace game {

void GoldPremiado::Start() {
  eng::KeyValueStore& store = runtime().store();
  if (!store.HasKey(kLoadsKey)) {
    store.SetInt(kLoadsKey, 0);
    store.SetInt(kCountingKey, 0);
  } else {
    if (store.GetInt(kCountingKey) == 1) store.SetInt(kLoadsKey, store.GetInt(kLoadsKey) + 1);
    // UsedUp stores 1, so the next Starts make it 2, 3 and then 4, which is reset to 0 here: the
    // offer returns on the third.
    if (store.GetInt(kLoadsKey) == 4) {
      store.SetInt(kLoadsKey, 0);
      store.SetInt(kCountingKey, 0);
    }
  }
  // While the offer rests, rewardBasedVideo stays null, which makes Update, ShowReward and
  // OnDestroy do nothing.
  if (store.GetInt(kLoadsKey) != 0) return;
  auto* ads = runtime().GetModule<eng::ads::AdService>();
  if (!ads) return;
  rewardBasedVideo = &ads->SharedRewardedVideo();
  handler_ = rewardBasedVideo->Subscribe([this](eng::ads::AdEvent e, const std::string&) { OnVideo(e); });
  rewardBasedVideo->Load(AdId(DeviceAdSettings(runtime()).rewardedUnit, RewardID));
}

void GoldPremiado::OnDestroy() {
  // The handler captures this, so it must not stay on the ad service's shared video once the
  // component is gone.
  if (rewardBasedVideo) rewardBasedVideo->Unsubscribe(handler_);
}

void GoldPremiado::Update() {
  eng::GameObject* button = Goldpremio.Get();
  if (!rewardBasedVideo || !button || button->activeSelf()) return;
  // The stored check keeps a used offer hidden even while the video reports itself loaded.
  if (rewardBasedVideo->IsLoaded() && runtime().store().GetInt(kLoadsKey) == 0) button->SetActive(true);
}

void GoldPremiado::ShowReward() {
  if (rewardBasedVideo) rewardBasedVideo->Show();
}

void GoldPremiado::OnVideo(eng::ads::AdEvent e) {
  if (e == eng::ads::AdEvent::Rewarded) {
    EarnGold(runtime().store(), kGold);
    for (eng::GameObject* display : {OuroTexto.Get(), OuroTexto2.Get()}) {
      if (display) display->SendMessage("Updategold");
    }
    UsedUp();
  } else if (e == eng::ads::AdEvent::FailedToLoad) {
    UsedUp();
  }
}

void GoldPremiado::UsedUp() {
  eng::KeyValueStore& store = runtime().store();
  store.SetInt(kCountingKey, 1);
  store.SetInt(kLoadsKey, 1);
  if (eng::GameObject* button = Goldpremio.Get()) button->SetActive(false);
}

}  // namespace game
