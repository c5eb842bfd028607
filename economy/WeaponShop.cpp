/*
 * Runs the weapon carousel, its purchase panel and the menu character's weapon model. Shop_Guns
 * moves ID through ListaRifles and redraws the entry; for a weapon not owned, Action opens the
 * panel, where ConfirmPanelRifle buys whatever Current returns. Ownership, the chosen item index
 * and the chosen name live in the key-value store, which Start reads back and PersonagemInicial
 * reads each time it is enabled.
 */
#include "economy/WeaponShop.h"

#include <algorithm>

#include "economy/GoldWallet.h"
#include "economy/ShopWidgets.h"
#include "economy/ShowGold.h"
#include "economy/SkinShop.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/KeyValueStore.h"

namespace game {

using namespace shop;

namespace {

void SelectWeapon(eng::KeyValueStore& store, const Rifles& rifle) {
  store.SetInt(NewShop_Tesk::kGunKey, rifle.ItemIndex);
  store.SetString(NewShop_Tesk::kGunNameKey, rifle.RifleName);
}

}  // namespace

Rifles* Shop_Guns::Current() {
  // The empty list must return first, because the clamp below would get an upper bound of -1,
  // under its lower bound. With three entries, an ID of 7 becomes 2 and -1 becomes 0.
  if (ListaRifles.empty()) return nullptr;
  ID = std::clamp(ID, 0, static_cast<int>(ListaRifles.size()) - 1);
  return &ListaRifles[ID];
}

void Shop_Guns::ShowBars(const Rifles& rifle) {
  SetFill(Dano, Share(static_cast<float>(rifle.Dano), static_cast<float>(Danomax)));
  SetFill(FireRate, Share(rifle.FireRate, static_cast<float>(FireRateMax)));
}

void Shop_Guns::Start() {
  eng::KeyValueStore& store = runtime().store();
  const int gun = store.GetInt(NewShop_Tesk::kGunKey, 0);
  for (cont = 0; cont < static_cast<int>(ListaRifles.size()); ++cont) {
    Rifles& rifle = ListaRifles[cont];
    // Ownership is stored under the weapon's name itself, as ConfirmPanelRifle::Buy writes it, so
    // renaming a weapon loses its purchase.
    if (store.GetInt(rifle.RifleName, 0) == 1) {
      rifle.HasRifle = true;
      SetText(ActionText, "Use");
      ShowBars(rifle);
    }
    if (rifle.ItemIndex == gun) {
      SetIcon(Icon, rifle.Icon);
      SetText(Nome, rifle.RifleName);
      ID = cont;
      Show(OuroImage, false);
      Show(UsingIcom, true);
      SetText(ActionText, "Use");
      Show(ActionObject, false);
      ShowBars(rifle);
    }
  }
}

void Shop_Guns::ShowEntry() {
  Rifles* rifle = Current();
  if (!rifle) return;
  SetIcon(Icon, rifle->Icon);
  SetText(Nome, rifle->RifleName);
  ShowBars(*rifle);
  for (const eng::Ref<eng::GameObject>& model : ArmasDemonstra) {
    // Models are matched by object name, which must equal RifleName exactly; the others are
    // switched off.
    if (eng::GameObject* m = model.Get()) m->SetActive(m->name == rifle->RifleName);
  }
  if (rifle->HasRifle) {
    Show(OuroImage, false);
    SetText(ActionText, "Use");
  } else {
    Show(OuroImage, true);
    SetText(Valor, std::to_string(rifle->Valor));
    SetText(ActionText, "Buy");
  }
  Show(UsingIcom, false);
  Show(ActionObject, true);
  // Tested last so that the weapon in use overrides the button state set above and offers no
  // action.
  if (rifle->ItemIndex == runtime().store().GetInt(NewShop_Tesk::kGunKey, 0)) {
    Show(UsingIcom, true);
    Show(ActionObject, false);
  }
}

void Shop_Guns::Direita() {
  if (ListaRifles.empty()) return;
  // Wraps at the end: with three entries, 2 goes to 0.
  ID = (ID + 1) % static_cast<int>(ListaRifles.size());
  ShowEntry();
}

void Shop_Guns::Esquerda() {
  if (ListaRifles.empty()) return;
  // Wraps at the start: with three entries, 0 goes to 2.
  ID = ID <= 0 ? static_cast<int>(ListaRifles.size()) - 1 : ID - 1;
  ShowEntry();
}

void Shop_Guns::Action() {
  Rifles* rifle = Current();
  if (!rifle) return;
  if (!rifle->HasRifle) {
    // Nothing is bought here; the panel's own Buy does that.
    Show(PanelConfirmRifle, true);
    return;
  }
  SelectWeapon(runtime().store(), *rifle);
  Show(UsingIcom, true);
  Show(ActionObject, false);
}

void Shop_Guns::MarkBought() {
  Show(OuroImage, false);
  Show(UsingIcom, true);
  SetText(ActionText, "Use");
}

void ConfirmPanelRifle::OnEnable() {
  Shop_Guns* shop = Shop.Get();
  Rifles* rifle = shop ? shop->Current() : nullptr;
  if (!rifle) return;
  SetIcon(Icon, rifle->Icon);
  SetText(Valor, std::to_string(rifle->Valor));
  SetText(Nome, rifle->RifleName);
}

void ConfirmPanelRifle::Buy() {
  Shop_Guns* shop = Shop.Get();
  Rifles* rifle = shop ? shop->Current() : nullptr;
  if (!rifle) return;
  eng::KeyValueStore& store = runtime().store();
  if (!SpendGold(store, rifle->Valor)) {
    Show(Error, true);
    return;
  }
  // Reached after the gold is spent, so a failed payment neither records the weapon nor selects
  // it.
  store.SetInt(rifle->RifleName, 1);
  if (ShowGold* display = Gold.Get()) display->Updategold();
  SelectWeapon(store, *rifle);
  rifle->HasRifle = true;
  // Updates the carousel behind the panel, which does not redraw by itself.
  shop->MarkBought();
  gameObject().SetActive(false);
}

void PersonagemInicial::OnEnable() {
  eng::KeyValueStore& store = runtime().store();
  Nome = store.HasKey(NewShop_Tesk::kGunNameKey) ? store.GetString(NewShop_Tesk::kGunNameKey)
                                                  : NewShop_Tesk::kDefaultGunName;
  for (const eng::Ref<eng::GameObject>& model : Armas) {
    if (eng::GameObject* m = model.Get()) m->SetActive(m->name == Nome);
  }
}

}  // namespace game
