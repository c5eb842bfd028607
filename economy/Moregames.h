#pragma once
// A button that sends the player to another page of ours.

#include <string>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Component.h"
#include "engine/scene/Types.h"

namespace game {

class Moregames : public eng::Behaviour {
 public:
  VK_COMPONENT(Moregames)
  std::string Link;

  void GoMarket() { runtime().OpenURL(Link); }

  static void Describe(auto& t) {
    t.Field("Link", &Moregames::Link);
    t.Method("GoMarket", &Moregames::GoMarket);
  }
};

}  // namespace game
