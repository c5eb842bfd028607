#pragma once
// Clips the elements below this one to its rectangle: outside it they are neither drawn nor hit
// (the visible area of a scrolling list). Masks nest: an element is clipped by every mask above it.

#include "engine/scene/Component.h"
#include "engine/scene/Types.h"

namespace eng::ui {

class RectMask final : public Behaviour {
 public:
  VK_COMPONENT(RectMask)
};

}  // namespace eng::ui
