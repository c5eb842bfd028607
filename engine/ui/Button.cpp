/*
 * Derives the tint state from the hover and hold flags, and gates onClick behind interactable and
 * the active check.
 */
#include "engine/ui/Button.h"

namespace eng::ui {

bool Button::Press() {
  if (!interactable || !IsActiveAndEnabled()) return false;
  onClick.Invoke();
  return true;
}

Button::State Button::state() const {
  if (!interactable) return State::Disabled;
  if (held_ && hovered_) return State::Pressed;
  return hovered_ ? State::Highlighted : State::Normal;
}

}  // namespace eng::ui
