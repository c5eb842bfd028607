/*
 * Opens the item's Link through the runtime on pickup.
 */
#include "economy/LinkActive.h"

#include "engine/runtime/Runtime.h"

namespace game {

void LinkActive::PickedUpHere() { runtime().OpenURL(Link); }

}  // namespace game
