/*
 * Runs the menu's skin carousel, its purchase dialog and the first-run stats. Opening the shop
 * loads ownership from the store and applies the selected skin; the arrows then move IDSkin and
 * redraw the entry, touching only the preview. Action either applies an owned skin or opens the
 * confirmation, which works on whatever Current returns at that moment. The key-value store is the
 * lasting state, with each skin's name as its ownership key, while HasSkin is the copy in memory
 * that the screens consult.
 */
#include "economy/SkinShop.h"

#include <algorithm>

#include "economy/GoldWallet.h"
#include "economy/ShopWidgets.h"
#include "economy/ShowGold.h"
#include "engine/render/RenderWorld.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/KeyValueStore.h"

namespace game {

using namespace shop;

// A rating of 5 stores 0, one of 25 stores 20, and one of 3 also stores 0 rather than a negative
// bonus.
int StoredDamage(int dano) { return std::max(0, dano - 5); }

void WriteSkinStats(eng::KeyValueStore& store, const Skins& skin, bool withVida) {
  store.SetFloat("Velocidade", skin.Velocidade);
  store.SetInt("Damage", StoredDamage(skin.Dano));
  if (withVida) store.SetInt("Vida", skin.Vida);
}

// ---- carousel -------------------------------------------------------------------------------------

Skins* NewShop_Tesk::Current() {
  if (ListaSkin.empty()) return nullptr;
  // The clamped index is written back, so a position outside the list is corrected for later calls
  // too. The pointer returned leads into ListaSkin and must not be kept across a change of that
  // vector.
  IDSkin = std::clamp(IDSkin, 0, static_cast<int>(ListaSkin.size()) - 1);
  return &ListaSkin[IDSkin];
}

void NewShop_Tesk::SetPlayerTexture(const eng::TextureAsset& texture) {
  eng::RenderWorld::Of(runtime()).materials.Get(SkinMaterial).texture = texture;
}

eng::TextureAsset NewShop_Tesk::PlayerTexture() const {
  const eng::Material* m = eng::RenderWorld::Of(const_cast<NewShop_Tesk*>(this)->runtime()).materials.Find(SkinMaterial);
  // With no such material yet the result is an empty texture, which ShowEntry can still compare.
  return m ? m->texture : eng::TextureAsset{};
}

void NewShop_Tesk::ShowBars(const Skins& skin) {
  // With the default maxima, a skin of 5 damage, 2.0 speed and 100 life fills the bars to 0.2,
  // about 0.67 and 0.5.
  SetFill(DanoQnt, Share(static_cast<float>(skin.Dano), static_cast<float>(DanoMax)));
  SetFill(VidaQnt, Share(static_cast<float>(skin.Vida), static_cast<float>(VidaMax)));
  SetFill(VelocidadeQnt, Share(skin.Velocidade, VelocidadeMax));
}

// Shows entry `index` as the one in use and writes its stats.
void NewShop_Tesk::SelectShown(int index, bool bigIcon) {
  // The index is not checked here; callers must pass a valid one. Moving IDSkin along makes the
  // arrows continue from the skin in use.
  const Skins& skin = ListaSkin[index];
  IDSkin = index;
  Show(Gold, false);
  Show(UsingIcon, true);
  SetText(ActionText, "Use");
  eng::RenderWorld::Of(runtime()).materials.Get(Demonstracao).texture = skin.Texture;
  SetPlayerTexture(skin.Texture);
  SetText(NomeLoja, skin.SkinName);
  ShowBars(skin);
  WriteSkinStats(runtime().store(), skin, true);
  Show(ActionObject, false);
  SetIcon(IconInGame, skin.Icon);
  if (bigIcon) SetIcon(Icon, skin.Icon);
}

void NewShop_Tesk::OnEnable() {
  if (ListaSkin.empty()) return;
  eng::KeyValueStore& store = runtime().store();
  if (!store.HasKey(kGunKey)) {
    store.SetInt(kGunKey, 0);
    store.SetString(kGunNameKey, kDefaultGunName);
  }
  const Skins& free = ListaSkin[0];
  // The free skin is marked as owned before the loop reads ownership, so entry 0 is always
  // available, also as the fallback. Names are store keys: renaming a skin would lose its
  // purchase, and two skins with one name would share it.
  store.SetInt(free.SkinName, 1);
  if (!store.HasKey(kSkinKey)) store.SetString(kSkinKey, free.SkinName);
  cont = 0;
  Show(Demo, true);
  Show(Person, false);
  // Starting values only: when the loop finds the selected name, SelectShown overwrites them with
  // that skin's stats.
  store.SetInt("Vida", free.Vida);
  store.SetFloat("Velocidade", free.Velocidade);
  const std::string selected = store.GetString(kSkinKey);
  // The loop goes on after the selected skin is found, because the entries behind it still need
  // their ownership read.
  for (cont = 0; cont < static_cast<int>(ListaSkin.size()); ++cont) {
    Skins& skin = ListaSkin[cont];
    if (store.GetInt(skin.SkinName, 0) == 1) skin.HasSkin = true;
    if (selected != skin.SkinName) continue;
    // A selection that was never bought falls back to the free skin.
    if (!skin.HasSkin) {
      SelectShown(0, false);
    } else {
      SelectShown(cont, true);
    }
  }
}

void NewShop_Tesk::OnDisable() {
  Show(Demo, false);
  Show(Person, true);
}

// Redraws the entry at IDSkin for browsing. The player's own material and the stored stats stay as
// they are until Action or a purchase changes them.
void NewShop_Tesk::ShowEntry() {
  Skins* skin = Current();
  if (!skin) return;
  eng::RenderWorld::Of(runtime()).materials.Get(Demonstracao).texture = skin->Texture;
  SetIcon(Icon, skin->Icon);
  SetText(NomeLoja, skin->SkinName);
  ShowBars(*skin);
  if (skin->HasSkin) {
    Show(Gold, false);
    SetText(ActionText, "Use");
  } else {
    Show(Gold, true);
    SetText(GoldText, std::to_string(skin->Value));
    SetText(ActionText, "Buy");
  }
  Show(ActionObject, true);
  // Use is judged by comparing textures, not by the stored name, so a skin just bought counts as
  // in use before "SKIN" is written. Skins need distinct textures for the marker to tell them
  // apart.
  const bool inUse = PlayerTexture() == skin->Texture;
  Show(UsingIcon, inUse);
  Show(ActionObject, !inUse);
}

void NewShop_Tesk::Direita() {
  if (ListaSkin.empty()) return;
  // Wraps at the end: with 4 entries, index 3 goes to 0.
  IDSkin = (IDSkin + 1) % static_cast<int>(ListaSkin.size());
  ShowEntry();
}

void NewShop_Tesk::Esquerda() {
  if (ListaSkin.empty()) return;
  // Steps back with a wrap: with 4 entries, index 0 goes to 3. The test avoids a negative index,
  // which the remainder operator would not fix.
  IDSkin = IDSkin <= 0 ? static_cast<int>(ListaSkin.size()) - 1 : IDSkin - 1;
  ShowEntry();
}

// For a skin not yet owned this only opens the confirmation; paying is left to ConfirmPanel::Buy.
// For an owned one it applies the look, saves all three stats and records the name under "SKIN",
// which OnEnable reads the next time.
void NewShop_Tesk::Action() {
  Skins* skin = Current();
  if (!skin) return;
  if (!skin->HasSkin) {
    Show(PanelConfirm, true);
    return;
  }
  SetPlayerTexture(skin->Texture);
  Show(UsingIcon, true);
  Show(ActionObject, false);
  eng::KeyValueStore& store = runtime().store();
  WriteSkinStats(store, *skin, true);
  store.SetString(kSkinKey, skin->SkinName);
  SetIcon(IconInGame, skin->Icon);
}

void NewShop_Tesk::MarkBought(const Skins& skin) {
  SetPlayerTexture(skin.Texture);
  Show(Gold, false);
  Show(UsingIcon, true);
  SetText(ActionText, "Use");
}

// ---- confirmation ---------------------------------------------------------------------------------

void ConfirmPanel::OnEnable() {
  NewShop_Tesk* shop = Shop.Get();
  Skins* skin = shop ? shop->Current() : nullptr;
  if (skin) {
    SetIcon(Icon, skin->Icon);
    SetText(Valor, std::to_string(skin->Value));
  }
  // The name is set even without a skin, so no earlier name stays on the panel.
  SetText(Nome, skin ? skin->SkinName : std::string());
  runtime().log().Info("GOLD " + std::to_string(ReadGold(runtime().store())));
}

void ConfirmPanel::Buy() {
  NewShop_Tesk* shop = Shop.Get();
  Skins* skin = shop ? shop->Current() : nullptr;
  if (!skin) return;
  eng::KeyValueStore& store = runtime().store();
  // Payment comes before any ownership is recorded. When it fails, the error panel opens and the
  // method leaves, with this panel still open and the skin still locked.
  if (!SpendGold(store, skin->Value)) {
    Show(Error, true);
    return;
  }
  store.SetInt(skin->SkinName, 1);
  runtime().log().Info("Valor Skin " + std::to_string(skin->Value));
  runtime().log().Info("GOLD " + std::to_string(ReadGold(store)));
  if (ShowGold* display = Gold.Get()) display->Updategold();
  // Ownership is kept twice: the store key lasts between sessions, and this flag lets the open
  // carousel offer "Use" without reloading.
  skin->HasSkin = true;
  shop->MarkBought(*skin);
  gameObject().SetActive(false);
  // "SKIN" and "Vida" wait for "Use".
  WriteSkinStats(store, *skin, false);
  SetIcon(IconInGame, skin->Icon);
}

// ---- menu start -----------------------------------------------------------------------------------

void ShopStartDefaults::Start() {
  NewShop_Tesk* shop = Shop.Get();
  if (!shop || shop->ListaSkin.empty()) return;
  const Skins& free = shop->ListaSkin[0];
  eng::KeyValueStore& store = runtime().store();
  // Each key is tested separately, so stats saved from an earlier choice survive and only the gaps
  // are filled.
  if (!store.HasKey("Damage")) store.SetInt("Damage", StoredDamage(free.Dano));
  if (!store.HasKey("Velocidade")) store.SetFloat("Velocidade", free.Velocidade);
  if (!store.HasKey("Vida")) store.SetInt("Vida", free.Vida);
}

}  // namespace game
