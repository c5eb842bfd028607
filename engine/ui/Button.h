#pragma once
// A button: a click on it (press and release over the same button) runs onClick.
// The button needs a raycast-target graphic on its object or a child for the pointer to find it.

#include "engine/scene/Component.h"
#include "engine/scene/Types.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiEvent.h"

namespace eng::ui {

class Button final : public Behaviour,
                     public PointerEnterHandler,
                     public PointerExitHandler,
                     public PointerDownHandler,
                     public PointerUpHandler,
                     public PointerClickHandler {
 public:
  VK_COMPONENT(Button)
  enum class State { Normal, Highlighted, Pressed, Disabled };

  bool interactable = true;
  UiEvent<> onClick;

  // Runs onClick as a click would: only while the button is active, enabled and interactable.
  bool Press();
  // For the front end's tint: hovered, held down, or not interactable.
  State state() const;

  static void Describe(auto& t) {
    t.Field("interactable", &Button::interactable);
    t.Field("onClick", &Button::onClick);
    t.Method("Press", &Button::PressFromBinding);
  }

 private:
  void OnPointerEnter(PointerEventData& e) override { hovered_ = true; }
  void OnPointerExit(PointerEventData& e) override { hovered_ = false; }
  void OnPointerDown(PointerEventData& e) override { held_ = true; }
  void OnPointerUp(PointerEventData& e) override { held_ = false; }
  void OnPointerClick(PointerEventData& e) override { Press(); }
  void PressFromBinding() { Press(); }

  bool hovered_ = false;
  bool held_ = false;
};

}  // namespace eng::ui
