#pragma once
// Opens and closes the shop screens of the menu: one shop at a time, and the not-enough-gold panel
// dismissed by its button. The menu's own buttons call ShowSkins and ShowWeapons.
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class ShopScreens : public eng::Behaviour {
 public:
  VK_COMPONENT(ShopScreens)
  eng::Ref<eng::GameObject> Skins, Weapons, Error;

  void ShowSkins() { Show(true, false); }
  void ShowWeapons() { Show(false, true); }
  void Close() { Show(false, false); }
  void HideError() {
    if (eng::GameObject* e = Error.Get()) e->SetActive(false);
  }

  static void Describe(auto& t) {
    t.Field("Skins", &ShopScreens::Skins);
    t.Field("Weapons", &ShopScreens::Weapons);
    t.Field("Error", &ShopScreens::Error);
    t.Method("ShowSkins", &ShopScreens::ShowSkins);
    t.Method("ShowWeapons", &ShopScreens::ShowWeapons);
    t.Method("Close", &ShopScreens::Close);
    t.Method("HideError", &ShopScreens::HideError);
  }

 private:
  void Show(bool skins, bool weapons) {
    if (eng::GameObject* s = Skins.Get()) s->SetActive(skins);
    if (eng::GameObject* w = Weapons.Get()) w->SetActive(weapons);
  }
};

}  // namespace game
