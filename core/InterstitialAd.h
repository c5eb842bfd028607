#pragma once
// The full-screen advertisement the menu shows while a game starts. The advertising component on
// "ADInit" implements it; RecordedInterstitial only counts and logs what would have been shown.
#include "engine/scene/Component.h"
#include "engine/scene/Types.h"

namespace game {

class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  virtual void ShowAd(bool rewarded) = 0;
};

class RecordedInterstitial : public eng::Behaviour, public InterstitialAd {
 public:
  VK_COMPONENT(RecordedInterstitial)
  int Shown = 0;
  // The advertising object outlives every later scene, as the real one will.
  void Awake() override;
  void ShowAd(bool rewarded) override;
  static void Describe(auto&) {}
};

}  // namespace game
