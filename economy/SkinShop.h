#pragma once
// The carousel shop of the menu: one skin at a time, each a look (a texture on the player's shared
// material) and three stat upgrades written to "Damage", "Velocidade" and "Vida", which every
// player body reads when it is made. ConfirmPanel buys the skin shown; ShopStartDefaults writes the
// free skin's stats for keys still missing when the menu starts, so a player who never opens the
// shop has sane stats.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace eng {
class KeyValueStore;
}

namespace game {

class ShowGold;

struct Skins {
  std::string SkinName;
  eng::TextureAsset Texture;
  int Value = 0;
  int Dano = 5;
  float Velocidade = 2.0f;
  int Vida = 100;
  eng::Sprite Icon;
  bool HasSkin = false;

  static void Describe(auto& t) {
    t.Field("SkinName", &Skins::SkinName);
    t.Field("Texture", &Skins::Texture);
    t.Field("Value", &Skins::Value);
    t.Field("Dano", &Skins::Dano);
    t.Field("Velocidade", &Skins::Velocidade);
    t.Field("Vida", &Skins::Vida);
    t.Field("Icon", &Skins::Icon);
  }
};

// "Damage" as stored for a skin: its rating less 5, never below 0.
int StoredDamage(int dano);
// Writes a skin's "Velocidade" and "Damage" (and "Vida" when `withVida`).
void WriteSkinStats(eng::KeyValueStore& store, const Skins& skin, bool withVida);

class NewShop_Tesk : public eng::Behaviour {
 public:
  VK_COMPONENT(NewShop_Tesk)
  static constexpr const char* kSkinKey = "SKIN";
  static constexpr const char* kGunKey = "GUN";
  static constexpr const char* kGunNameKey = "GUNNAME";
  static constexpr const char* kDefaultGunName = "AK47";

  eng::Ref<eng::GameObject> GoldText;
  std::vector<Skins> ListaSkin;  // entry 0 is the free starting skin
  int DanoMax = 25;
  int VidaMax = 200;
  float VelocidadeMax = 3.0f;
  std::string SkinMaterial = "Player";  // the shared material of the player's body
  std::string Demonstracao = "Preview"; // the preview model's material
  int cont = 0;
  int IDSkin = 0;
  eng::Ref<eng::GameObject> Gold;        // price tag
  eng::Ref<eng::GameObject> UsingIcon;
  eng::Ref<eng::GameObject> Demo;
  eng::Ref<eng::GameObject> Person;
  eng::Ref<eng::GameObject> PanelConfirm;
  eng::Ref<eng::GameObject> ActionObject;
  eng::Ref<eng::GameObject> Icon;
  eng::Ref<eng::GameObject> DanoQnt, VidaQnt, VelocidadeQnt;
  eng::Ref<eng::GameObject> ActionText;
  eng::Ref<eng::GameObject> NomeLoja;
  eng::Ref<eng::GameObject> IconInGame;

  void Direita();
  void Esquerda();
  void Action();

  // The skin shown now; none for an empty list.
  Skins* Current();
  // Shows the entry bought: price tag off, in-use marker on, "Use".
  void MarkBought(const Skins& skin);
  void SetPlayerTexture(const eng::TextureAsset& texture);
  eng::TextureAsset PlayerTexture() const;

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(auto& t) {
    t.Field("GoldText", &NewShop_Tesk::GoldText);
    t.Field("ListaSkin", &NewShop_Tesk::ListaSkin);
    t.Field("DanoMax", &NewShop_Tesk::DanoMax);
    t.Field("VidaMax", &NewShop_Tesk::VidaMax);
    t.Field("VelocidadeMax", &NewShop_Tesk::VelocidadeMax);
    t.Field("SkinMaterial", &NewShop_Tesk::SkinMaterial);
    t.Field("Demonstracao", &NewShop_Tesk::Demonstracao);
    t.Field("Gold", &NewShop_Tesk::Gold);
    t.Field("UsingIcon", &NewShop_Tesk::UsingIcon);
    t.Field("Demo", &NewShop_Tesk::Demo);
    t.Field("Person", &NewShop_Tesk::Person);
    t.Field("PanelConfirm", &NewShop_Tesk::PanelConfirm);
    t.Field("ActionObject", &NewShop_Tesk::ActionObject);
    t.Field("Icon", &NewShop_Tesk::Icon);
    t.Field("DanoQnt", &NewShop_Tesk::DanoQnt);
    t.Field("VidaQnt", &NewShop_Tesk::VidaQnt);
    t.Field("VelocidadeQnt", &NewShop_Tesk::VelocidadeQnt);
    t.Field("ActionText", &NewShop_Tesk::ActionText);
    t.Field("NomeLoja", &NewShop_Tesk::NomeLoja);
    t.Field("IconInGame", &NewShop_Tesk::IconInGame);
    t.Method("Direita", &NewShop_Tesk::Direita);
    t.Method("Esquerda", &NewShop_Tesk::Esquerda);
    t.Method("Action", &NewShop_Tesk::Action);
  }

 private:
  void ShowBars(const Skins& skin);
  void SelectShown(int index, bool bigIcon);
  void ShowEntry();
};

class ConfirmPanel : public eng::Behaviour {
 public:
  VK_COMPONENT(ConfirmPanel)
  eng::Ref<NewShop_Tesk> Shop;
  eng::Ref<eng::GameObject> Icon, Valor, Nome, Error;
  eng::Ref<ShowGold> Gold;
  eng::Ref<eng::GameObject> IconInGame;

  void Buy();
  void OnEnable() override;

  static void Describe(auto& t) {
    t.Field("Shop", &ConfirmPanel::Shop);
    t.Field("Icon", &ConfirmPanel::Icon);
    t.Field("Valor", &ConfirmPanel::Valor);
    t.Field("Nome", &ConfirmPanel::Nome);
    t.Field("Error", &ConfirmPanel::Error);
    t.Field("Gold", &ConfirmPanel::Gold);
    t.Field("IconInGame", &ConfirmPanel::IconInGame);
    t.Method("Buy", &ConfirmPanel::Buy);
  }
};

// On an object of the menu that is always on: the free skin's stats for every stat key missing.
class ShopStartDefaults : public eng::Behaviour {
 public:
  VK_COMPONENT(ShopStartDefaults)
  eng::Ref<NewShop_Tesk> Shop;
  void Start() override;
  static void Describe(auto& t) { t.Field("Shop", &ShopStartDefaults::Shop); }
};

}  // namespace game
