#pragma once
// The menu's gold video: watching it pays 50 gold. Once used (or failed) the offer skips the next two
// menu loads and comes back on the third.
#include <string>

#include "engine/ads/Ads.h"
#include "engine/scene/Component.h"
#include "engine/scene/Types.h"

namespace game {

class GoldPremiado : public eng::Behaviour {
 public:
  VK_COMPONENT(GoldPremiado)
  static constexpr int kGold = 50;
  // 0: offered; 1 to 3: menu loads counted since the last use. "GETPREMIO" 1: counting.
  static constexpr const char* kLoadsKey = "PREMIOGOLD";
  static constexpr const char* kCountingKey = "GETPREMIO";

  std::string RewardID;
  eng::Ref<eng::GameObject> Goldpremio;  // the offer button
  // Gold displays, told "Updategold" after a payment.
  eng::Ref<eng::GameObject> OuroTexto, OuroTexto2;

  void ShowReward();

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static void Describe(auto& t) {
    t.Field("RewardID", &GoldPremiado::RewardID);
    t.Field("Goldpremio", &GoldPremiado::Goldpremio);
    t.Field("OuroTexto", &GoldPremiado::OuroTexto);
    t.Field("OuroTexto2", &GoldPremiado::OuroTexto2);
    t.Method("ShowReward", &GoldPremiado::ShowReward);
  }

 private:
  void OnVideo(eng::ads::AdEvent e);
  void UsedUp();
  eng::ads::Ad* rewardBasedVideo = nullptr;
  int handler_ = 0;
};

}  // namespace game
