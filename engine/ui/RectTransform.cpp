#include "engine/ui/RectTransform.h"

#include "engine/runtime/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasLayout.h"

namespace eng::ui {

namespace {

// The size an object is laid out at, in its own units; objects outside any canvas lay out against
// a parent of no size, so only their own sizeDelta counts.
glm::vec2 SizeOf(const GameObject& obj, glm::vec2 screen) {
  if (Canvas* c = obj.GetComponent<Canvas>(); c && Canvas::RootOf(obj) == c) return c->Size(screen);
  Transform* parent = obj.transform().parent();
  glm::vec2 parentSize = parent ? SizeOf(parent->gameObject(), screen) : glm::vec2(0.0f);
  const RectTransform* rt = obj.GetComponent<RectTransform>();
  if (!rt) return parentSize;
  return (rt->anchorMax - rt->anchorMin) * parentSize + rt->sizeDelta;
}

glm::vec2 ParentSize(const RectTransform& rt) {
  Transform* parent = rt.transform().parent();
  return parent ? SizeOf(parent->gameObject(), ScreenSizeOf(rt.runtime())) : glm::vec2(0.0f);
}

}  // namespace

glm::vec2 RectTransform::Size() const { return (anchorMax - anchorMin) * ParentSize(*this) + sizeDelta; }

void RectTransform::SetSize(glm::vec2 size) { sizeDelta = size - (anchorMax - anchorMin) * ParentSize(*this); }

Rect RectTransform::ScreenRect() const {
  glm::vec2 screen = ScreenSizeOf(runtime());
  LayoutFrame f;
  if (!FrameOf(gameObject(), screen, f)) return {};
  return f.ToScreenRect(screen.y);
}

void RectTransform::PlaceAtScreenPoint(glm::vec2 screenPoint) {
  Transform* parent = transform().parent();
  glm::vec2 screen = ScreenSizeOf(runtime());
  LayoutFrame pf;
  if (!parent || !FrameOf(parent->gameObject(), screen, pf)) return;
  if (pf.scale.x == 0 || pf.scale.y == 0) return;  // a collapsed parent has no point to land on
  glm::vec2 yUp{screenPoint.x, screen.y - screenPoint.y};
  glm::vec2 local = (yUp - pf.pivotOnScreen) / pf.scale;
  glm::vec2 parentMin = -pf.pivot * pf.size;
  glm::vec2 reference = parentMin + (anchorMin + (anchorMax - anchorMin) * pivot) * pf.size;
  anchoredPosition = local - reference;
}

}  // namespace eng::ui
