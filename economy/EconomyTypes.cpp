#include "economy/EconomyTypes.h"

#include "economy/ADSHOW.h"
#include "economy/AdmobTesk.h"
#include "economy/DailyGiftController.h"
#include "economy/DailyGiftItem.h"
#include "economy/GoldPremiado.h"
#include "economy/IntegrationDailyRewards.h"
#include "economy/LinkActive.h"
#include "economy/RewardedVideo.h"
#include "economy/Moregames.h"
#include "economy/RateSystem.h"
#include "engine/scene/Types.h"

namespace game {

void RegisterEconomyTypes() {
  eng::RegisterType<RateSystem>();
  eng::RegisterType<Moregames>();
  eng::RegisterType<LinkActive>();
  eng::RegisterType<AdmobTesk>();
  eng::RegisterType<ADSHOW>();
  eng::RegisterType<RewardedVideo>();
  eng::RegisterType<GoldPremiado>();
  eng::RegisterType<eng::rewards::DailyRewards>();
  eng::RegisterType<DailyGiftController>();
  eng::RegisterType<DailyGiftItem>();
  eng::RegisterType<IntegrationDailyRewards>();
}

}  // namespace game
