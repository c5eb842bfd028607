/*
 * Declares the weapon carousel, its confirmation panel and the menu character, which share their
 * state through the key-value store. Shop_Guns owns the weapon list and the current position;
 * ConfirmPanelRifle keeps no copy and asks it through Shop, then reports a purchase back with
 * MarkBought. PersonagemInicial has no link to either and picks up a new choice the next time it
 * is enabled.
 */
#pragma once
// The weapon shop of the menu: the same carousel for weapons. The chosen weapon goes under "GUN"
// (its item index) and "GUNNAME"; the menu character holds the model of that name.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class ShowGold;

struct Rifles {
  // Serves as the shown name, the store key for ownership and the name of the matching model
  // object, so all three must agree.
  std::string RifleName;
  int ItemIndex = 0;
  int Dano = 0;
  float FireRate = 0.0f;
  int Valor = 0;
  eng::Sprite Icon;
  // Left out of Describe because it is run-time state: Shop_Guns::Start sets it from the store and
  // a purchase sets it later.
  bool HasRifle = false;

  static void Describe(auto& t) {
    t.Field("RifleName", &Rifles::RifleName);
    t.Field("ItemIndex", &Rifles::ItemIndex);
    t.Field("Dano", &Rifles::Dano);
    t.Field("FireRate", &Rifles::FireRate);
    t.Field("Valor", &Rifles::Valor);
    t.Field("Icon", &Rifles::Icon);
  }
};

class Shop_Guns : public eng::Behaviour {
 public:
  VK_COMPONENT(Shop_Guns)
  std::vector<Rifles> ListaRifles;
  eng::Ref<eng::GameObject> Icon, Nome, Valor;
  // Loop counter of Start; the shown entry is ID.
  int cont = 0;
  int ID = 0;
  // The value that counts as a full damage bar; FireRateMax does the same for the fire rate.
  int Danomax = 100;
  int FireRateMax = 20;
  eng::Ref<eng::GameObject> ActionText, Dano, FireRate, OuroImage, UsingIcom, PanelConfirmRifle, ActionObject;
  std::vector<eng::Ref<eng::GameObject>> ArmasDemonstra;

  void Direita();
  void Esquerda();
  void Action();
  // Pulls ID into range and returns a pointer into ListaRifles, or null when the list is empty.
  // Resizing the list can invalidate the pointer.
  Rifles* Current();
  void MarkBought();

  void Start() override;

  static void Describe(auto& t) {
    t.Field("ListaRifles", &Shop_Guns::ListaRifles);
    t.Field("Icon", &Shop_Guns::Icon);
    t.Field("Nome", &Shop_Guns::Nome);
    t.Field("Valor", &Shop_Guns::Valor);
    t.Field("Danomax", &Shop_Guns::Danomax);
    t.Field("FireRateMax", &Shop_Guns::FireRateMax);
    t.Field("ActionText", &Shop_Guns::ActionText);
    t.Field("Dano", &Shop_Guns::Dano);
    t.Field("FireRate", &Shop_Guns::FireRate);
    t.Field("OuroImage", &Shop_Guns::OuroImage);
    t.Field("UsingIcom", &Shop_Guns::UsingIcom);
    t.Field("PanelConfirmRifle", &Shop_Guns::PanelConfirmRifle);
    t.Field("ActionObject", &Shop_Guns::ActionObject);
    t.Field("ArmasDemonstra", &Shop_Guns::ArmasDemonstra);
    t.Method("Direita", &Shop_Guns::Direita);
    t.Method("Esquerda", &Shop_Guns::Esquerda);
    t.Method("Action", &Shop_Guns::Action);
  }

 private:
  void ShowBars(const Rifles& rifle);
  void ShowEntry();
};

class ConfirmPanelRifle : public eng::Behaviour {
 public:
  VK_COMPONENT(ConfirmPanelRifle)
  eng::Ref<Shop_Guns> Shop;
  eng::Ref<eng::GameObject> Icon, Valor, Nome, Error;
  eng::Ref<ShowGold> Gold;

  // Buys the entry that is current when pressed. Too little gold shows Error and leaves the panel
  // open.
  void Buy();
  void OnEnable() override;

  static void Describe(auto& t) {
    t.Field("Shop", &ConfirmPanelRifle::Shop);
    t.Field("Icon", &ConfirmPanelRifle::Icon);
    t.Field("Valor", &ConfirmPanelRifle::Valor);
    t.Field("Nome", &ConfirmPanelRifle::Nome);
    t.Field("Error", &ConfirmPanelRifle::Error);
    t.Field("Gold", &ConfirmPanelRifle::Gold);
    t.Method("Buy", &ConfirmPanelRifle::Buy);
  }
};

// The menu character: shows the model of the weapon named by "GUNNAME" ("AK47" when missing).
class PersonagemInicial : public eng::Behaviour {
 public:
  VK_COMPONENT(PersonagemInicial)
  std::vector<eng::Ref<eng::GameObject>> Armas;
  // Read again from the store on each enable, so it is not a described field.
  std::string Nome;
  void OnEnable() override;
  static void Describe(auto& t) { t.Field("Armas", &PersonagemInicial::Armas); }
};

}  // namespace game
