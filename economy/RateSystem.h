#pragma once
// The menu's rating prompt: one to five stars, and the store page opens only for five. The prompt
// stays hidden on the very first start, shows on every start after that, and never again once the
// player has confirmed a rating, whatever the stars.

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"
#include "engine/ui/Image.h"

namespace game {

class RateSystem : public eng::Behaviour {
 public:
  VK_COMPONENT(RateSystem)
  // The store key that remembers the prompt: missing = never started, 0 = may show, 1 = rated.
  static constexpr const char* kPromptKey = "Primeira";

  std::string LojaURL;  // the game's store page
  eng::Ref<eng::ui::Image> Star1, Star2, Star3, Star4, Star5;
  bool Loja = false;  // the stars chosen are five
  eng::Ref<eng::GameObject> PanelMesage;  // shown after a rating below five

  void Start() override;
  // Bound to the star buttons, which pass 1 to 5.
  void Stars(int num);
  // Bound to the confirm button.
  void Ratebutton();

  static void Describe(auto& t) {
    t.Field("LojaURL", &RateSystem::LojaURL);
    t.Field("Star1", &RateSystem::Star1);
    t.Field("Star2", &RateSystem::Star2);
    t.Field("Star3", &RateSystem::Star3);
    t.Field("Star4", &RateSystem::Star4);
    t.Field("Star5", &RateSystem::Star5);
    t.Field("Loja", &RateSystem::Loja);
    t.Field("PanelMesage", &RateSystem::PanelMesage);
    t.Method("Stars", &RateSystem::Stars);
    t.Method("Ratebutton", &RateSystem::Ratebutton);
  }
};

}  // namespace game
