#pragma once
// The tiles of the shopkeeper's panel. An item tile: the price button opens its confirmation, the
// confirmation's button buys (not enough gold shows NoMoney, a full inventory shows Fullinventory, and
// neither asks the host or costs anything). A car tile: the same for the car, then, once the car is
// owned, its spawn and repair buttons.
#include <string>

#include "engine/audio/AudioSource.h"
#include "items/ItemData.h"
#include "characters/CharacterSystem.h"
#include "characters/ZombieDamage.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

class NPCStore;

class GUIItemStore : public eng::Behaviour {
 public:
  VK_COMPONENT(GUIItemStore)
  eng::Ref<CharacterSystem> character;
  eng::Ref<eng::GameObject> ConfirmPanel;
  eng::Ref<eng::GameObject> Fullinventory;
  eng::Ref<eng::ui::Text> NameText;
  eng::Ref<eng::ui::Image> icon;
  eng::Ref<eng::ui::Text> Price;
  eng::Ref<game::ItemData> ItemData;
  eng::Ref<eng::ui::Text> AmountText;
  int Amount = 1;
  int GoldValue = 0;
  eng::Ref<eng::GameObject> NoMoney;
  eng::Ref<eng::ui::Text> Nome;
  eng::Ref<eng::ui::Text> AmmountConfirm;
  eng::Ref<eng::ui::Text> PriceConfirm;
  eng::Ref<eng::ui::Image> Iconconfirm;
  eng::Ref<eng::AudioSource> Source;
  eng::AudioClipAsset CoinsSound;
  eng::AudioClipAsset ButtonSound;

  // Set by the store: the offer this tile shows.
  void Fill(NPCStore& store, int offer);
  void BtnPrice();
  void Buy();
  // The buyer's answer from the host arrived: the item went in (paid) or did not (nothing paid).
  void Sold(bool added);

  void Start() override;

  static void Describe(auto& t) {
    t.Field("ConfirmPanel", &GUIItemStore::ConfirmPanel);
    t.Field("Fullinventory", &GUIItemStore::Fullinventory);
    t.Field("NameText", &GUIItemStore::NameText);
    t.Field("icon", &GUIItemStore::icon);
    t.Field("Price", &GUIItemStore::Price);
    t.Field("AmountText", &GUIItemStore::AmountText);
    t.Field("NoMoney", &GUIItemStore::NoMoney);
    t.Field("Nome", &GUIItemStore::Nome);
    t.Field("AmmountConfirm", &GUIItemStore::AmmountConfirm);
    t.Field("PriceConfirm", &GUIItemStore::PriceConfirm);
    t.Field("Iconconfirm", &GUIItemStore::Iconconfirm);
    t.Field("Source", &GUIItemStore::Source);
    t.Field("CoinsSound", &GUIItemStore::CoinsSound);
    t.Field("ButtonSound", &GUIItemStore::ButtonSound);
    t.Method("BtnPrice", &GUIItemStore::BtnPrice);
    t.Method("Buy", &GUIItemStore::Buy);
  }

  eng::Ref<NPCStore> store;
  int offer = -1;

 private:
  void Play(const eng::AudioClipAsset& clip);
};

class GuiCarStore : public eng::Behaviour {
 public:
  VK_COMPONENT(GuiCarStore)
  eng::Ref<eng::GameObject> CarObj;
  eng::Ref<eng::GameObject> BtnSpawn;
  eng::Ref<eng::GameObject> BtnRepair;
  eng::Ref<ZombieDamage> Vida;
  bool Comprou = false;
  eng::Ref<eng::GameObject> SpawnPos;
  eng::Ref<eng::GameObject> ConfirmPanel;
  eng::Ref<eng::ui::Text> NameText;
  eng::Ref<eng::ui::Image> icon;
  eng::Ref<eng::ui::Text> Price;
  int GoldValue = 0;
  eng::Ref<eng::GameObject> NoMoney;
  eng::Ref<eng::ui::Text> Nome;
  eng::Ref<eng::ui::Text> PriceConfirm;
  eng::Ref<eng::ui::Image> Iconconfirm;
  eng::Ref<eng::AudioSource> Source;
  eng::AudioClipAsset ButtonSound;

  void Fill(NPCStore& store, int offer);
  void BtnPrice();
  void Buy();
  void Spawn();
  void Repair();
  // The host's answer: the car is the buyer's now (paid here), or it was refused (nothing paid).
  void Sold(bool bought);
  // Shows the spawn and repair buttons while the car is owned.
  void ShowOwned();

  static void Describe(auto& t) {
    t.Field("BtnSpawn", &GuiCarStore::BtnSpawn);
    t.Field("BtnRepair", &GuiCarStore::BtnRepair);
    t.Field("Comprou", &GuiCarStore::Comprou);
    t.Field("ConfirmPanel", &GuiCarStore::ConfirmPanel);
    t.Field("NameText", &GuiCarStore::NameText);
    t.Field("icon", &GuiCarStore::icon);
    t.Field("Price", &GuiCarStore::Price);
    t.Field("NoMoney", &GuiCarStore::NoMoney);
    t.Field("Nome", &GuiCarStore::Nome);
    t.Field("PriceConfirm", &GuiCarStore::PriceConfirm);
    t.Field("Iconconfirm", &GuiCarStore::Iconconfirm);
    t.Field("Source", &GuiCarStore::Source);
    t.Field("ButtonSound", &GuiCarStore::ButtonSound);
    t.Method("BtnPrice", &GuiCarStore::BtnPrice);
    t.Method("Buy", &GuiCarStore::Buy);
    t.Method("Spawn", &GuiCarStore::Spawn);
    t.Method("Repair", &GuiCarStore::Repair);
  }

  eng::Ref<NPCStore> store;
  int offer = -1;
};

}  // namespace game
