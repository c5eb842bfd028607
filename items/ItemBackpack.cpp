#include "items/ItemBackpack.h"

#include "engine/scene/GameObject.h"

namespace game {

// Moves nothing itself: the character is messaged a reference to this bag.
void ItemBackpack::Pickup(eng::GameObject& character) {
  character.SendMessage("PickupItemBackpackCallback", eng::Ref<eng::GameObject>(&gameObject()));
}

}  // namespace game
