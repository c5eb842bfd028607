#pragma once
// Which view the body is seen in: first person shows the hands and hides the body's own parts from
// its player; third person (and every remote body) shows the body and hides the hands.
#include <vector>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Types.h"

namespace game {

class CharacterSystem;
class FPSCamera;

class PlayerView : public eng::Behaviour {
 public:
  VK_COMPONENT(PlayerView)
  eng::Ref<game::FPSCamera> FPSCamera;
  std::vector<eng::Ref<eng::GameObject>> PlayerObjects;  // shown only in third person
  eng::Ref<CharacterSystem> character;
  bool ThirdView = false;

  void Awake() override;
  void LateUpdate() override;

  static void Describe(auto& t) {
    t.Field("FPSCamera", &PlayerView::FPSCamera);
    t.Field("PlayerObjects", &PlayerView::PlayerObjects);
    t.Field("ThirdView", &PlayerView::ThirdView);
  }

 private:
  void ShowAll(bool shown);
};

}  // namespace game
