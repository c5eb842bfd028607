/*
 * Sells alternative textures for shared materials and switches them on and off. Ownership is kept
 * in the key-value store, while whether a look is on is read from the material's current texture.
 * Shop_Tesk::Action toggles, buys if needed and then has ShopUp_Tesk refresh its buttons through
 * SkinUpdate. TextureControl sets three materials from their own stored keys at start.
 */
#include "economy/ToggleShop.h"

#include "economy/GoldWallet.h"
#include "economy/ShopWidgets.h"
#include "economy/ShowGold.h"
#include "engine/render/RenderWorld.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Image.h"

namespace game {

using namespace shop;

namespace {

// A null parent gives null, so calls can be nested to walk down several levels.
eng::GameObject* Child(eng::GameObject* obj, int index) {
  if (!obj || index >= obj->transform().childCount()) return nullptr;
  return &obj->transform().GetChild(index)->gameObject();
}

eng::Material& SharedMaterial(eng::Runtime& rt, const std::string& name) { return eng::RenderWorld::Of(rt).materials.Get(name); }

}  // namespace

void Shop_Tesk::Start() {
  // Has to be found before SkinUpdate, whose labels are written into it.
  Buy = Child(Botao.Get(), 0);
  SkinUpdate();
}

void Shop_Tesk::Label(const std::string& text, const eng::Color& colour) {
  SetText(Buy, text);
  if (eng::GameObject* button = Botao.Get()) {
    if (auto* image = button->GetComponent<eng::ui::Image>()) image->color = colour;
  }
}

void Shop_Tesk::SkinUpdate() {
  ErrorValor = Child(Child(Error.Get(), 0), 1);
  ValorTexto = Child(Valor.Get(), 1);
  SetText(ValorTexto, std::to_string(Value));
  Show(Valor, false);
  if (SharedMaterial(runtime(), SkinMaterial).texture == SkinTexture) {
    Label("Enabled", Enable);
  } else {
    Label("Disabled", Disable);
  }
  // Comes last so that BUY and the price override the Enabled or Disabled label while the look is
  // not owned.
  if (runtime().store().GetInt(OwnedKey(), 0) != 1) {
    Show(Valor, true);
    Label("BUY", Enable);
  }
}

void Shop_Tesk::Action() {
  if (ShopUp_Tesk* panel = ShopPanel.Get()) panel->BUY();
  eng::Material& material = SharedMaterial(runtime(), SkinMaterial);
  Show(Valor, false);
  // Tried on whether or not it is owned.
  if (material.texture == SkinTexture) {
    material.texture = SkinTexture0;
    Label("Disabled", Disable);
  } else {
    material.texture = SkinTexture;
    Label("Enabled", Enable);
  }
  eng::KeyValueStore& store = runtime().store();
  // An owned look skips this block, so toggling it costs nothing.
  if (store.GetInt(OwnedKey(), 0) != 1) {
    if (!SpendGold(store, Value)) {
      Show(Error, true);
      SetText(ErrorValor, std::to_string(Value));
    } else {
      Show(Valor, false);
      store.SetInt(OwnedKey(), 1);
      // A purchase ends with the new look on, even if the toggle above has just switched it off.
      material.texture = SkinTexture;
      if (ShowGold* g = G1.Get()) g->Updategold();
      if (ShowGold* g = G2.Get()) g->Updategold();
      Label("Enabled", Enable);
    }
  }
  // Refreshed again because the texture and ownership may have changed since the first call.
  if (ShopUp_Tesk* panel = ShopPanel.Get()) panel->BUY();
}

void ShopUp_Tesk::BUY() {
  for (const eng::Ref<Shop_Tesk>& button : Buy) {
    if (Shop_Tesk* b = button.Get()) b->SkinUpdate();
  }
}

void TextureControl::Start() {
  eng::KeyValueStore& store = runtime().store();
  auto apply = [&](const std::string& key, const std::string& material, const eng::TextureAsset& alt,
                   const eng::TextureAsset& base) {
    if (material.empty()) return;
    // A missing key reads as 0 and so gives the base texture.
    SharedMaterial(runtime(), material).texture = store.GetInt(key, 0) == 1 ? alt : base;
  };
  apply("Farm", FarmMaterial, SkinFarm, SkinFarm0);
  apply("Medic", MedMaterial, SkinMed, SkinMed0);
  apply("Soldier", SoldMaterial, SkinSold, SkinSold0);
}

}  // namespace game
