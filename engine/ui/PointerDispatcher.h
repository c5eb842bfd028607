#pragma once
// Turns pointer and keyboard input into the retained interface's events (see PointerEvents.h).
//
// One pointer (the mouse, or the first touch). A press starts a drag only once the pointer has moved
// dragThreshold pixels; a drag cancels the click. Release order: up on the pressed object, click
// (when released over the object that took the press and no drag began), drop on the element under
// the pointer, end-drag on the dragged object. Pressing selects the nearest selectable (an input
// field) at the point, or clears the selection.

#include <string>

#include <glm/glm.hpp>

#include "engine/scene/Ref.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RetainedView.h"

namespace eng {
class Runtime;
class GameObject;
}

namespace eng::ui {

class PointerDispatcher {
 public:
  explicit PointerDispatcher(Runtime& rt) : rt_(rt) {}

  void SetScreen(glm::vec2 screen) { screen_ = screen; }
  void Move(glm::vec2 point);
  void Down(glm::vec2 point, int button = 0);
  void Up(glm::vec2 point, int button = 0);
  void TextInput(const std::string& utf8);
  void KeyDown(const std::string& key);

  // Selection: null clears it. The old selection hears OnDeselect before the new one hears OnSelect.
  void Select(GameObject* obj);
  GameObject* selected() const { return selected_.Get(); }
  GameObject* hovered() const { return data_.pointerEnter.Get(); }
  bool dragging() const { return data_.dragging; }
  bool pressed() const { return pressed_; }
  // The topmost raycast-target element at a point, as the pointer would hit it now.
  GameObject* HitTest(glm::vec2 point);

  float dragThreshold = 10.0f;

 private:
  void UpdateHover(GameObject* hit);

  Runtime& rt_;
  glm::vec2 screen_{0.0f};
  RetainedView view_;  // reused so hit tests do not reallocate
  PointerEventData data_;
  bool pressed_ = false;
  bool eligibleForClick_ = false;
  Ref<GameObject> selected_;
};

}  // namespace eng::ui
