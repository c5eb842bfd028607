#pragma once
// Layout arithmetic shared by RectTransform queries and the per-frame draw view.
//
// A frame is where an element's pivot lands on screen (y up from the bottom edge), how many pixels
// one of its units spans on each axis, and its size in its own units.

#include <glm/glm.hpp>

#include "engine/ui/Rect.h"

namespace eng {
class Runtime;
class GameObject;
}

namespace eng::ui {

class Canvas;
class RectTransform;

struct LayoutFrame {
  glm::vec2 pivotOnScreen{0.0f};
  glm::vec2 scale{1.0f};
  glm::vec2 size{0.0f};
  glm::vec2 pivot{0.5f};

  // The rectangle in screen pixels with the top-left origin; negative sizes fold to empty ones.
  Rect ToScreenRect(float screenHeight) const;
};

// The screen the interface is laid out on: the Gui module's, or a default when there is none.
glm::vec2 ScreenSizeOf(const Runtime& rt);
LayoutFrame CanvasFrame(const Canvas& canvas, glm::vec2 screen);
// A child's frame; `rect` may be null (an object that fills its parent).
LayoutFrame ChildFrame(const LayoutFrame& parent, const RectTransform* rect, glm::vec2 localScale);
// The frame of any object under a canvas (walks up to the root canvas); false when there is none.
bool FrameOf(const GameObject& obj, glm::vec2 screen, LayoutFrame& out);

}  // namespace eng::ui
