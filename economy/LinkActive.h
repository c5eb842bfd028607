#pragma once
// A world item that opens a page when it is picked up, then goes into the inventory like any item.
// The page opens on the device of the player who picked it up, not on the host that handles the
// pickup: a remote player's find must not pop a browser on somebody else's screen.

#include <string>

#include "items/ItemData.h"

namespace game {

class LinkActive : public ItemData {
 public:
  VK_COMPONENT(LinkActive)
  std::string Link;

  void Pickup(eng::GameObject& character) override;
  // Runs on the connection that picked the item up.
  void TargetOpenLink();

  static void Describe(auto& t) {
    ItemData::Describe(t);
    t.Field("Link", &LinkActive::Link);
    eng::net::TargetRpc(t, "TargetOpenLink", &LinkActive::TargetOpenLink);
  }
};

}  // namespace game
