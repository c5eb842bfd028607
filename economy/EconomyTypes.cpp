/*
 * Registers the economy's component classes with the engine in one straight run, with no
 * conditions and no state of its own. Each call names one class, and the includes supply the
 * declarations.
 */
#include "economy/EconomyTypes.h"

#include "economy/Botoes.h"
#include "economy/Coin.h"
#include "economy/GoldSystem.h"
#include "economy/ADSHOW.h"
#include "economy/AdmobTesk.h"
#include "economy/DailyGiftController.h"
#include "economy/DailyGiftItem.h"
#include "economy/GoldPremiado.h"
#include "economy/IntegrationDailyRewards.h"
#include "economy/LinkActive.h"
#include "economy/RewardedVideo.h"
#include "economy/Moregames.h"
#include "economy/NPCStore.h"
#include "economy/StoreCustomer.h"
#include "economy/StoreExtras.h"
#include "economy/StoreTiles.h"
#include "economy/RateSystem.h"
#include "economy/ShopScreens.h"
#include "economy/ShowGold.h"
#include "economy/SkinShop.h"
#include "economy/ToggleShop.h"
#include "economy/WeaponShop.h"
#include "engine/scene/Types.h"

namespace game {

// A component added to the economy needs its header included and a call here. In classes such as
// Coin and Botoes, a static Describe template pairs field and method names with their members.
void RegisterEconomyTypes() {
  eng::RegisterType<RateSystem>();
  eng::RegisterType<Moregames>();
  eng::RegisterType<LinkActive>();
  eng::RegisterType<GoldSystem>();
  eng::RegisterType<ShowGold>();
  // Coin.h declares three components, and each is registered by itself.
  eng::RegisterType<GiveGold>();
  eng::RegisterType<Coin>();
  eng::RegisterType<CoinCollector>();
  eng::RegisterType<NewShop_Tesk>();
  eng::RegisterType<ConfirmPanel>();
  eng::RegisterType<ShopStartDefaults>();
  eng::RegisterType<Shop_Guns>();
  eng::RegisterType<ConfirmPanelRifle>();
  eng::RegisterType<PersonagemInicial>();
  eng::RegisterType<Shop_Tesk>();
  eng::RegisterType<ShopUp_Tesk>();
  eng::RegisterType<TextureControl>();
  eng::RegisterType<Botoes>();
  eng::RegisterType<ShopScreens>();
  eng::RegisterType<AdmobTesk>();
  eng::RegisterType<ADSHOW>();
  eng::RegisterType<RewardedVideo>();
  eng::RegisterType<GoldPremiado>();
  // An engine class, not one of the game's own; AdmobTesk.h brings in its header.
  eng::RegisterType<eng::rewards::DailyRewards>();
  eng::RegisterType<DailyGiftController>();
  eng::RegisterType<DailyGiftItem>();
  eng::RegisterType<IntegrationDailyRewards>();
  eng::RegisterType<NPCStore>();
  eng::RegisterType<GUIItemStore>();
  eng::RegisterType<GuiCarStore>();
  eng::RegisterType<StoreCustomer>();
  eng::RegisterType<ItemShop>();
  eng::RegisterType<NPCDialogManager>();
}

}  // namespace game
