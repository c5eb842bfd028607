#include "engine/ui/MouseRouting.h"

#include "engine/input/Input.h"
#include "engine/ui/Gui.h"

namespace eng::ui {

void RouteMouseButton(Input* input, Gui* gui, glm::vec2 at, int button, bool down, bool fromTouch) {
  const bool lookingAround = !fromTouch && input && input->PointerLocked();
  if (gui && !(down && lookingAround)) {
    down ? gui->PointerDown(at, button) : gui->PointerUp(at, button);
  }
  if (input && !fromTouch) input->MouseButton(button, down);
}

void RouteMouseMotion(Input* input, Gui* gui, glm::vec2 at, glm::vec2 delta, bool fromTouch) {
  if (gui) gui->PointerMove(at);
  if (input && !fromTouch) {
    input->MouseMotion(delta.x, delta.y);
    input->MouseMoved(at.x, at.y);
  }
}

}  // namespace eng::ui
