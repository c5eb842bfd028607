#include "economy/LinkActive.h"

#include "engine/net/NetworkIdentity.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"

namespace game {

void LinkActive::Pickup(eng::GameObject& character) {
  auto* owner = character.GetComponentInParent<eng::net::NetworkIdentity>();
  const int connection = owner ? owner->connectionToClient() : -1;
  if (connection > 0) {
    Target(connection, &LinkActive::TargetOpenLink);
  } else {
    TargetOpenLink();  // the host's own character, or a game without a network
  }
  ItemData::Pickup(character);
}

void LinkActive::TargetOpenLink() { runtime().OpenURL(Link); }

}  // namespace game
