#pragma once
// Until the menu's start flow opens the world, the world starts a game on its own: a host for this
// device alone, the world loaded under it, and the player's body made where this object stands.
// Does nothing when a game is already running or the body is already there.
#include <string>

#include "engine/runtime/Runtime.h"
#include "engine/scene/FieldCodec.h"

namespace app {

class LocalPlayerStart : public eng::Behaviour {
 public:
  VK_COMPONENT(LocalPlayerStart)
  static constexpr int kPort = 7700;
  eng::Template PlayerBody;
  std::string UserID = "local-player";
  float StartingSpeed = 2.0f;
  int StartingHealth = 100;

  void Start() override;

  static void Describe(auto& t) {
    t.Field("PlayerBody", &LocalPlayerStart::PlayerBody);
    t.Field("UserID", &LocalPlayerStart::UserID);
    t.Field("StartingSpeed", &LocalPlayerStart::StartingSpeed);
    t.Field("StartingHealth", &LocalPlayerStart::StartingHealth);
  }
};

}  // namespace app
