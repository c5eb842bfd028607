/*
 * Computes a canvas's pixel scale and keeps the runtime's list of enabled canvases. OnEnable and
 * OnDisable maintain the shared CanvasList, and InDrawingOrder filters it to roots and sorts it
 * back to front.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/Runtime.h"
#include "engine/runtime/MathUtil.h"

namespace eng::ui {

float Canvas::EffectiveScale(glm::vec2 screen) const {
  float s = scaleFactor;
  if (referenceResolution.x > 0 && referenceResolution.y > 0) {
    float byWidth = std::log2(screen.x / referenceResolution.x);
    float byHeight = std::log2(screen.y / referenceResolution.y);
    // Blending logarithms makes doubling and halving cancel out: ratios 2 and 0.5 at match 0.5
    // give log2 values 1 and -1, so the scale is 1, not 1.25.
    s = std::exp2(math::Lerp(byWidth, byHeight, math::Clamp01(matchWidthOrHeight)));
  }
  // Written as !(s > 0) because NaN fails every comparison; s <= 0 would let it through.
  if (!(s > 0) || !std::isfinite(s)) {
    if (!warned_) {
      warned_ = true;
      gameObject().runtime().log().Warning("canvas \"" + gameObject().name + "\": scale " + std::to_string(s) +
                                           " is not a positive number; drawing at scale 1");
    }
    return 1.0f;
  }
  return s;
}

Canvas* Canvas::RootOf(const GameObject& obj) {
  Canvas* root = nullptr;
  for (const Transform* t = &obj.transform(); t; t = t->parent()) {
    // No break here: each canvas found higher up replaces the last, leaving the outermost.
    if (Canvas* c = t->gameObject().GetComponent<Canvas>()) root = c;
  }
  return root;
}

void Canvas::OnEnable() {
  auto& list = runtime().State<CanvasList>().canvases;
  std::erase_if(list, [](const Ref<Canvas>& c) { return !c; });
  if (std::find(list.begin(), list.end(), this) == list.end()) list.emplace_back(this);
}

void Canvas::OnDisable() {
  auto& list = runtime().State<CanvasList>().canvases;
  std::erase_if(list, [this](const Ref<Canvas>& c) { return !c || c.Get() == this; });
}

std::vector<Canvas*> CanvasList::InDrawingOrder() const {
  std::vector<Canvas*> out;
  for (auto& ref : canvases) {
    Canvas* c = ref.Get();
    if (c && c->IsActiveAndEnabled() && Canvas::RootOf(c->gameObject()) == c) out.push_back(c);
  }
  // The list is in enabling order, so equal sortingOrder values need the creation order to decide.
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->CreationOrder() < b->CreationOrder();
  });
  return out;
}

}  // namespace eng::ui
