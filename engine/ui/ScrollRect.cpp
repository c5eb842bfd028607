/*
 * Scrolls a content rectangle under a viewport by changing its anchored position. A drag arrives
 * in screen pixels, is divided by the scale of the content's parent frame and added; Clamp then
 * compares both screen rectangles and takes back whatever overshot.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/runtime/Runtime.h"
#include "engine/ui/CanvasLayout.h"

namespace eng::ui {

// Anchored positions are in the parent's units. Without a parent frame, one unit counts as one
// pixel.
glm::vec2 ScrollRect::ContentScale() const {
  Transform* parent = content ? content->transform().parent() : nullptr;
  LayoutFrame f;
  if (!parent || !FrameOf(parent->gameObject(), ScreenSizeOf(runtime()), f)) return glm::vec2(1.0f);
  return f.scale;
}

void ScrollRect::ScrollBy(glm::vec2 screenDelta) {
  RectTransform* c = content.Get();
  if (!c || !std::isfinite(screenDelta.x) || !std::isfinite(screenDelta.y)) return;
  glm::vec2 scale = ContentScale();
  if (scale.x == 0 || scale.y == 0) return;
  // Screen y grows downwards, layout y upwards.
  glm::vec2 local{screenDelta.x / scale.x, -screenDelta.y / scale.y};
  if (horizontal) c->anchoredPosition.x += local.x;
  if (vertical) c->anchoredPosition.y += local.y;
  if (clamped) Clamp();
}

void ScrollRect::Clamp() {
  RectTransform* c = content.Get();
  if (!c) return;
  RectTransform* view = viewport.Get();
  if (!view) view = gameObject().GetComponent<RectTransform>();
  if (!view) return;
  const Rect cr = c->ScreenRect(), vr = view->ScreenRect();
  if (!cr.IsFinite() || !vr.IsFinite()) return;
  // How far the content must move, in screen pixels, to cover the viewport (or sit at its start).
  glm::vec2 fix{0.0f};
  if (cr.width <= vr.width) {
    fix.x = vr.x - cr.x;
  } else if (cr.x > vr.x) {
    // With the viewport from 0 to 100 and the content from 20 to 220, fix.x is -20, which closes
    // the gap at the left.
    fix.x = vr.x - cr.x;
  } else if (cr.xMax() < vr.xMax()) {
    fix.x = vr.xMax() - cr.xMax();
  }
  if (cr.height <= vr.height) {
    fix.y = vr.y - cr.y;
  } else if (cr.y > vr.y) {
    fix.y = vr.y - cr.y;
  } else if (cr.yMax() < vr.yMax()) {
    fix.y = vr.yMax() - cr.yMax();
  }
  glm::vec2 scale = ContentScale();
  if (scale.x == 0 || scale.y == 0) return;
  if (horizontal) c->anchoredPosition.x += fix.x / scale.x;
  // fix.y points down the screen, so it is subtracted.
  if (vertical) c->anchoredPosition.y -= fix.y / scale.y;
}

}  // namespace eng::ui
