#pragma once
// The layout of one interface element inside its parent: anchors, anchored position, size and pivot.
//
// Layout space is the parent's rectangle with y up, as the interface has always been laid out: an
// anchored position of (5, -20) under a top-left anchor sits 5 right of and 20 below the parent's
// top-left corner. Scale comes from the object's Transform (its local scale), the tree and the active
// flag from the object itself; rotation and local position are not used by the interface.
// An object under a canvas without a RectTransform fills its parent.

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Types.h"
#include "engine/ui/Rect.h"

namespace eng::ui {

class RectTransform final : public Component {
 public:
  VK_COMPONENT(RectTransform)
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 anchoredPosition{0.0f};
  glm::vec2 sizeDelta{100.0f};
  glm::vec2 pivot{0.5f};

  // The laid-out size: sizeDelta plus the anchors' share of the parent's size.
  glm::vec2 Size() const;
  float Width() const { return Size().x; }
  float Height() const { return Size().y; }
  // Sets the laid-out size whatever the anchors (a list growing to fit its rows).
  void SetSize(glm::vec2 size);
  void SetWidth(float w) { SetSize({w, Size().y}); }
  void SetHeight(float h) { SetSize({Size().x, h}); }
  // Where the element is on screen (pixels, top-left origin), through its canvas and parents.
  Rect ScreenRect() const;
  // Moves the element so its pivot lands on a screen point (a drag icon, a tooltip).
  void PlaceAtScreenPoint(glm::vec2 screenPoint);

  static void Describe(auto& t) {
    t.Field("anchorMin", &RectTransform::anchorMin);
    t.Field("anchorMax", &RectTransform::anchorMax);
    t.Field("anchoredPosition", &RectTransform::anchoredPosition);
    t.Field("sizeDelta", &RectTransform::sizeDelta);
    t.Field("pivot", &RectTransform::pivot);
  }
};

}  // namespace eng::ui
