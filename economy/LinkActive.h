#pragma once
// A world item that opens a page when it is picked up, and goes into the inventory like any item.
// The page opens once, on the device of the player whose inventory took it, and only then: a remote
// player's find must not pop a browser on somebody else's screen, nor a full bag a page.

#include <string>

#include "items/ItemData.h"

namespace game {

class LinkActive : public ItemData {
 public:
  VK_COMPONENT(LinkActive)
  std::string Link;

  void PickedUpHere() override;

  static void Describe(auto& t) {
    ItemData::Describe(t);
    t.Field("Link", &LinkActive::Link);
  }
};

}  // namespace game
