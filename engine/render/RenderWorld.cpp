/*
 * Finds the device's render state and keeps its screen size positive, so aspect() never divides by
 * zero.
 */
#include "engine/render/RenderWorld.h"

#include "engine/runtime/Runtime.h"

namespace eng {

RenderWorld& RenderWorld::Of(Runtime& rt) { return rt.State<RenderWorld>(); }

bool RenderWorld::SetScreenSize(int width, int height) {
  if (width < 1 || height < 1) return false;
  screenWidth_ = width;
  screenHeight_ = height;
  return true;
}

}  // namespace eng
