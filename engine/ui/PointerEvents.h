#pragma once
// Pointer, selection and keyboard events of the retained interface.
//
// A component receives an event by also deriving from its handler, e.g.
//   class Slot : public eng::Behaviour, public eng::ui::DropHandler {
//     void OnDrop(eng::ui::PointerEventData& e) override;
//   };
// Enter and exit go to every object the pointer comes into or leaves (an element and its parents);
// down, click, begin-drag and drop go to the element under the pointer or, when it has no handler
// for the event, to its nearest parent that has one. Up, drag and end-drag go to the object that took
// the press or the drag. Only active, enabled components receive events.

#include <string>

#include <glm/glm.hpp>

#include "engine/scene/Ref.h"

namespace eng {
class GameObject;
}

namespace eng::ui {

struct PointerEventData {
  glm::vec2 position{0.0f};       // screen pixels, top-left origin
  glm::vec2 delta{0.0f};          // since the previous pointer event
  glm::vec2 pressPosition{0.0f};  // where the press began
  int button = 0;                 // 0 left (or a touch), 1 right, 2 middle
  bool dragging = false;
  Ref<GameObject> pointerEnter;    // the element under the pointer
  Ref<GameObject> pointerPress;    // the object that took the press
  Ref<GameObject> pointerDrag;     // the object being dragged
  Ref<GameObject> pointerCurrent;  // the element hit by this event
};

class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
class DropHandler {
 public:
  virtual ~DropHandler() = default;
  virtual void OnDrop(PointerEventData& e) = 0;
};
// The selected object (an input field being typed into) hears of gaining and losing selection.
class SelectHandler {
 public:
  virtual ~SelectHandler() = default;
  virtual void OnSelect() = 0;
  virtual void OnDeselect() = 0;
};
// Typed text and key presses go to the selected object.
class KeyboardHandler {
 public:
  virtual ~KeyboardHandler() = default;
  virtual void OnTextInput(const std::string& utf8) = 0;
  virtual void OnKeyDown(const std::string& key) = 0;
};

}  // namespace eng::ui
