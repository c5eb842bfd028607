#pragma once
// The retained interface as the window front end draws it and as the pointer hits it.
//
// Build walks every enabled root canvas (sortingOrder, then creation order) and, depth first in
// sibling order, every active element below it: parents draw before their children and later
// siblings over earlier ones. Each enabled picture or text becomes one item, in drawing order (back
// to front), with its rectangle in screen pixels (top-left origin). An element whose layout is not a
// finite number is left out (logged once per element). A RectMask cuts what lies below it.

#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/FieldCodec.h"
#include "engine/ui/GuiStyle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RichText.h"

namespace eng {
class Runtime;
class GameObject;
}

namespace eng::ui {

struct LayoutFrame;

enum class UiDrawKind { Image, Text };

struct UiDrawItem {
  UiDrawKind kind = UiDrawKind::Image;
  Rect rect;
  Rect clip;    // the masks above it cut it to this (the screen when there is none)
  Color color;  // the picture's tint; a text's base colour (runs carry their own)
  const GameObject* object = nullptr;
  int canvasOrder = 0;  // the sortingOrder of the canvas it belongs to
  // Pictures.
  Sprite sprite;
  ImageType imageType = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  float fillAmount = 1.0f;  // in [0, 1]; only Filled pictures use it
  bool preserveAspect = false;
  // Texts.
  std::vector<TextRun> runs;
  int fontSize = 0;
  TextAnchor alignment = TextAnchor::UpperLeft;
  FontStyle fontStyle = FontStyle::Normal;
  FontAsset font;
};

class RetainedView {
 public:
  enum class Purpose { Draw, HitTest };
  void Build(Runtime& rt, glm::vec2 screen, Purpose purpose = Purpose::Draw);
  const std::vector<UiDrawItem>& Items() const { return items_; }
  // The topmost raycast-target element at a screen point, or null.
  GameObject* HitTest(glm::vec2 point) const;
  size_t TargetCount() const { return targets_.size(); }

 private:
  struct Target {
    Rect rect;  // already cut by the masks above it
    GameObject* object;
  };
  void Visit(GameObject& obj, const LayoutFrame& frame, const Rect& clip, int canvasOrder);

  Runtime* rt_ = nullptr;
  glm::vec2 screen_{0.0f};
  Purpose purpose_ = Purpose::Draw;
  std::vector<UiDrawItem> items_;
  std::vector<Target> targets_;  // back to front
};

}  // namespace eng::ui
