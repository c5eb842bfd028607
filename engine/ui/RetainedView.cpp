#include "engine/ui/RetainedView.h"

#include <unordered_set>

#include "engine/runtime/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace eng::ui {

namespace {

// Elements already reported for a broken layout, so a bad value logs once, not every frame.
struct BrokenLayouts {
  std::unordered_set<uint64_t> reported;
};

// The walk runs over every element per pointer event: compare exact types of the final classes
// first, which costs far less than a cast through the hierarchy.
const RectTransform* RectOf(const GameObject& obj) {
  const auto& cs = obj.components();
  for (size_t i = 1; i < cs.size(); ++i) {  // the Transform is always first
    if (typeid(*cs[i]) == typeid(RectTransform) && cs[i]->IsAlive()) return static_cast<const RectTransform*>(cs[i].get());
  }
  return nullptr;
}

Graphic* GraphicOf(Component* c, const std::type_info& t) {
  if (t == typeid(Image)) return static_cast<Image*>(c);
  if (t == typeid(Text)) return static_cast<Text*>(c);
  if (t == typeid(RectTransform) || t == typeid(Transform)) return nullptr;
  return dynamic_cast<Graphic*>(c);
}

}  // namespace

void RetainedView::Build(Runtime& rt, glm::vec2 screen, Purpose purpose) {
  rt_ = &rt;
  screen_ = screen;
  purpose_ = purpose;
  items_.clear();
  targets_.clear();
  for (Canvas* canvas : rt.State<CanvasList>().InDrawingOrder()) {
    Visit(canvas->gameObject(), CanvasFrame(*canvas, screen), Rect{0, 0, screen.x, screen.y}, canvas->sortingOrder);
  }
}

void RetainedView::Visit(GameObject& obj, const LayoutFrame& frame, const Rect& clip, int canvasOrder) {
  if (!obj.activeInHierarchy() || !obj.IsAlive()) return;
  const Rect rect = frame.ToScreenRect(screen_.y);
  const bool finite = rect.IsFinite();
  Rect childClip = clip;
  for (auto& c : obj.components()) {
    const std::type_info& type = typeid(*c);
    if (type == typeid(RectMask)) {
      if (finite && static_cast<RectMask*>(c.get())->IsActiveAndEnabled()) childClip = clip.Intersect(rect);
      continue;
    }
    Graphic* g = GraphicOf(c.get(), type);
    if (!g || !g->IsAlive() || !g->IsActiveAndEnabled()) continue;
    if (!finite) {
      if (rt_->State<BrokenLayouts>().reported.insert(obj.InstanceId()).second) {
        rt_->log().Warning("interface element \"" + obj.name + "\" has a layout that is not a number; not drawn");
      }
      break;
    }
    if (g->raycastTarget) targets_.push_back({rect.Intersect(clip), &obj});
    if (purpose_ != Purpose::Draw) continue;
    UiDrawItem item;
    item.rect = rect;
    item.clip = clip;
    item.color = g->color;
    item.object = &obj;
    item.canvasOrder = canvasOrder;
    if (auto* image = dynamic_cast<Image*>(g)) {
      item.kind = UiDrawKind::Image;
      item.sprite = image->sprite;
      item.imageType = image->type;
      item.fillMethod = image->fillMethod;
      item.fillOrigin = image->fillOrigin;
      item.fillClockwise = image->fillClockwise;
      item.fillAmount = image->fillAmount();
      item.preserveAspect = image->preserveAspect;
    } else if (auto* text = dynamic_cast<Text*>(g)) {
      item.kind = UiDrawKind::Text;
      item.runs = text->Runs();
      item.fontSize = text->fontSize;
      item.alignment = text->alignment;
      item.fontStyle = text->fontStyle;
      item.font = text->font;
    } else {
      continue;  // a graphic kind the front end does not know; it still takes the pointer
    }
    items_.push_back(std::move(item));
  }
  for (Transform* child : obj.transform().children()) {
    GameObject& o = child->gameObject();
    Visit(o, ChildFrame(frame, RectOf(o), glm::vec2(child->localScale())), childClip, canvasOrder);
  }
}

GameObject* RetainedView::HitTest(glm::vec2 point) const {
  for (auto it = targets_.rbegin(); it != targets_.rend(); ++it) {
    if (it->rect.Contains(point)) return it->object;
  }
  return nullptr;
}

}  // namespace eng::ui
