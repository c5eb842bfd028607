#pragma once
// Pays a daily-rewards claim into the gold wallet, and writes it to the disk at once.
#include "engine/scene/Component.h"
#include "engine/scene/Types.h"

namespace game {

class IntegrationDailyRewards : public eng::Behaviour {
 public:
  VK_COMPONENT(IntegrationDailyRewards)

  void OnClaimPrizeDailyRewards(int day);

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(auto& t) {}

 private:
  int handler_ = 0;
};

}  // namespace game
