#pragma once
// A scrolling list: dragging inside it moves `content` within `viewport` (this object when unset).
// With `clamped`, content larger than the viewport cannot be dragged past its edges, and content
// smaller than it stays at its start (the top, or the left). Put a RectMask on the viewport to cut
// away what lies outside it.

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Types.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace eng::ui {

class ScrollRect final : public Behaviour, public BeginDragHandler, public DragHandler, public EndDragHandler {
 public:
  VK_COMPONENT(ScrollRect)
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  bool clamped = true;

  // Moves the content by a distance in screen pixels (a drag, a mouse wheel); y grows downwards.
  void ScrollBy(glm::vec2 screenDelta);
  // Brings the content back inside its limits (after the content was resized, say).
  void Clamp();

  static void Describe(auto& t) {
    t.Field("content", &ScrollRect::content);
    t.Field("viewport", &ScrollRect::viewport);
    t.Field("horizontal", &ScrollRect::horizontal);
    t.Field("vertical", &ScrollRect::vertical);
    t.Field("clamped", &ScrollRect::clamped);
  }

 private:
  void OnBeginDrag(PointerEventData& e) override {}
  void OnDrag(PointerEventData& e) override { ScrollBy(e.delta); }
  void OnEndDrag(PointerEventData& e) override {}
  // Screen pixels per unit of the content's anchored position.
  glm::vec2 ContentScale() const;
};

}  // namespace eng::ui
