#pragma once
// The toggle shop: each Shop_Tesk button buys, then switches on and off, one alternative texture of
// a shared material; ShopUp_Tesk refreshes its buttons. TextureControl puts three materials' stored
// looks back at start.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class ShowGold;
class ShopUp_Tesk;

class Shop_Tesk : public eng::Behaviour {
 public:
  VK_COMPONENT(Shop_Tesk)
  eng::TextureAsset SkinTexture;   // the alternative look
  eng::TextureAsset SkinTexture0;  // the default look
  std::string SkinMaterial;
  eng::Ref<ShowGold> G1, G2;
  std::string SkinName;
  int Value = 0;
  eng::Ref<ShopUp_Tesk> ShopPanel;
  eng::Color Enable, Disable;
  eng::Ref<eng::GameObject> Botao;  // the button; its first child holds the label
  eng::Ref<eng::GameObject> Valor;  // price tag: its second child holds the price
  eng::Ref<eng::GameObject> Error;  // not-enough-gold panel: the second child of its first child holds the price

  std::string OwnedKey() const { return SkinName + "B"; }
  void SkinUpdate();
  void Action();
  void Start() override;

  static void Describe(auto& t) {
    t.Field("SkinTexture", &Shop_Tesk::SkinTexture);
    t.Field("SkinTexture0", &Shop_Tesk::SkinTexture0);
    t.Field("SkinMaterial", &Shop_Tesk::SkinMaterial);
    t.Field("G1", &Shop_Tesk::G1);
    t.Field("G2", &Shop_Tesk::G2);
    t.Field("SkinName", &Shop_Tesk::SkinName);
    t.Field("Value", &Shop_Tesk::Value);
    t.Field("ShopPanel", &Shop_Tesk::ShopPanel);
    t.Field("Enable", &Shop_Tesk::Enable);
    t.Field("Disable", &Shop_Tesk::Disable);
    t.Field("Botao", &Shop_Tesk::Botao);
    t.Field("Valor", &Shop_Tesk::Valor);
    t.Field("Error", &Shop_Tesk::Error);
    t.Method("Action", &Shop_Tesk::Action);
  }

 private:
  void Label(const std::string& text, const eng::Color& colour);
  eng::Ref<eng::GameObject> Buy, ErrorValor, ValorTexto;
};

class ShopUp_Tesk : public eng::Behaviour {
 public:
  VK_COMPONENT(ShopUp_Tesk)
  std::vector<eng::Ref<Shop_Tesk>> Buy;
  void BUY();
  void Start() override { BUY(); }
  void OnEnable() override { BUY(); }
  static void Describe(auto& t) {
    t.Field("Buy", &ShopUp_Tesk::Buy);
    t.Method("BUY", &ShopUp_Tesk::BUY);
  }
};

class TextureControl : public eng::Behaviour {
 public:
  VK_COMPONENT(TextureControl)
  std::string FarmMaterial, MedMaterial, SoldMaterial;
  eng::TextureAsset SkinFarm, SkinMed, SkinSold, SkinFarm0, SkinMed0, SkinSold0;
  void Start() override;
  static void Describe(auto& t) {
    t.Field("FarmMaterial", &TextureControl::FarmMaterial);
    t.Field("MedMaterial", &TextureControl::MedMaterial);
    t.Field("SoldMaterial", &TextureControl::SoldMaterial);
    t.Field("SkinFarm", &TextureControl::SkinFarm);
    t.Field("SkinMed", &TextureControl::SkinMed);
    t.Field("SkinSold", &TextureControl::SkinSold);
    t.Field("SkinFarm0", &TextureControl::SkinFarm0);
    t.Field("SkinMed0", &TextureControl::SkinMed0);
    t.Field("SkinSold0", &TextureControl::SkinSold0);
  }
};

}  // namespace game
