#pragma once
// A canvas: the root of a tree of interface elements, covering the whole screen.
//
// Canvases draw in order of sortingOrder (then of creation); later ones are on top and take the
// pointer first. With a reference resolution the canvas scales with the screen, blending the width
// and height ratios by matchWidthOrHeight (0 width, 1 height); otherwise scaleFactor applies.
// A canvas inside another canvas's tree is laid out as an ordinary element of the outer one.

#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Types.h"

namespace eng::ui {

class Canvas final : public Behaviour {
 public:
  VK_COMPONENT(Canvas)
  int sortingOrder = 0;
  float scaleFactor = 1.0f;
  glm::vec2 referenceResolution{0.0f};
  float matchWidthOrHeight = 0.0f;

  // Screen pixels per canvas unit; a broken setting (zero, negative, NaN) counts as 1.
  float EffectiveScale(glm::vec2 screen) const;
  // The canvas's size in its own units.
  glm::vec2 Size(glm::vec2 screen) const { return screen / EffectiveScale(screen); }
  // The outermost canvas above (or on) an object, if any.
  static Canvas* RootOf(const GameObject& obj);

  static void Describe(auto& t) {
    t.Field("sortingOrder", &Canvas::sortingOrder);
    t.Field("scaleFactor", &Canvas::scaleFactor);
    t.Field("referenceResolution", &Canvas::referenceResolution);
    t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
  }

 private:
  void OnEnable() override;
  void OnDisable() override;
  mutable bool warned_ = false;
};

// The device's enabled canvases (kept in runtime State), in the order they were enabled.
struct CanvasList {
  std::vector<Ref<Canvas>> canvases;
  // Root canvases only, in drawing order (back to front).
  std::vector<Canvas*> InDrawingOrder() const;
};

}  // namespace eng::ui
