/*
 * Computes where interface elements land on screen. FrameOf climbs from an object to its outermost
 * canvas, starts with CanvasFrame and applies ChildFrame once per level on the way down;
 * ToScreenRect then turns a frame into a top-left-origin rectangle.
 */
#include "engine/ui/CanvasLayout.h"

#include <vector>

#include "engine/runtime/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Gui.h"
#include "engine/ui/RectTransform.h"

namespace eng::ui {

Rect LayoutFrame::ToScreenRect(float screenHeight) const {
  glm::vec2 extent = scale * size;
  glm::vec2 min = pivotOnScreen - scale * pivot * size;
  // A negative scale mirrors the rectangle; a negative size leaves nothing to draw or hit.
  if (extent.x < 0) {
    // With scale -1, size 100, pivot 0.25 and the pivot at 200, min starts at 225 and extent at
    // -100; folding gives min 125 and extent 100, the same span with a positive width.
    if (scale.x < 0 && size.x >= 0) min.x += extent.x, extent.x = -extent.x;
    else extent.x = 0;
  }
  if (extent.y < 0) {
    if (scale.y < 0 && size.y >= 0) min.y += extent.y, extent.y = -extent.y;
    else extent.y = 0;
  }
  return {min.x, screenHeight - (min.y + extent.y), extent.x, extent.y};
}

glm::vec2 ScreenSizeOf(const Runtime& rt) {
  if (const Gui* gui = rt.GetModule<Gui>()) {
    return {static_cast<float>(gui->ScreenWidth()), static_cast<float>(gui->ScreenHeight())};
  }
  return {static_cast<float>(Gui::kDefaultWidth), static_cast<float>(Gui::kDefaultHeight)};
}

LayoutFrame CanvasFrame(const Canvas& canvas, glm::vec2 screen) {
  LayoutFrame f;
  float s = canvas.EffectiveScale(screen);
  f.scale = glm::vec2(s);
  f.size = screen / s;
  f.pivot = glm::vec2(0.5f);
  f.pivotOnScreen = screen * 0.5f;
  return f;
}

LayoutFrame ChildFrame(const LayoutFrame& parent, const RectTransform* rect, glm::vec2 localScale) {
  LayoutFrame f;
  f.scale = parent.scale * localScale;
  // Without a RectTransform the object takes over its parent's size and pivot, but its own local
  // scale still counts.
  if (!rect) {
    f.size = parent.size;
    f.pivot = parent.pivot;
    f.pivotOnScreen = parent.pivotOnScreen;
    return f;
  }
  const glm::vec2 parentMin = -parent.pivot * parent.size;  // parent's corner, relative to its pivot
  const glm::vec2 anchorLo = parentMin + rect->anchorMin * parent.size;
  const glm::vec2 anchorHi = parentMin + rect->anchorMax * parent.size;
  f.size = (rect->anchorMax - rect->anchorMin) * parent.size + rect->sizeDelta;
  f.pivot = rect->pivot;
  // Example on one axis: parent 800 wide with pivot 0.5, both anchors 1, own pivot 1,
  // anchoredPosition -10. Both anchor points are 400, so the pivot sits at 390, ten units inside
  // the parent's right edge.
  const glm::vec2 pivotInParent = anchorLo + (anchorHi - anchorLo) * rect->pivot + rect->anchoredPosition;
  f.pivotOnScreen = parent.pivotOnScreen + parent.scale * pivotInParent;
  return f;
}

bool FrameOf(const GameObject& obj, glm::vec2 screen, LayoutFrame& out) {
  std::vector<const GameObject*> chain;  // obj up to the outermost canvas
  size_t rootAt = 0;
  Canvas* root = nullptr;
  for (const Transform* t = &obj.transform(); t; t = t->parent()) {
    chain.push_back(&t->gameObject());
    if (Canvas* c = t->gameObject().GetComponent<Canvas>()) {
      root = c;
      rootAt = chain.size() - 1;
    }
  }
  if (!root) return false;
  LayoutFrame f = CanvasFrame(*root, screen);
  // The chain runs from child to root, so this goes backwards from just below the canvas. If obj
  // is itself the root, rootAt is 0 and the canvas frame is returned unchanged.
  for (size_t i = rootAt; i-- > 0;) {
    const GameObject& o = *chain[i];
    f = ChildFrame(f, o.GetComponent<RectTransform>(), glm::vec2(o.transform().localScale()));
  }
  out = f;
  return true;
}

}  // namespace eng::ui
