#pragma once
// Where the coloured runs of an interface text go inside its rectangle: split into lines at '\n',
// each line placed by the alignment, runs of a line one after another. Plain arithmetic over the
// font's metrics, so it is tested without a display.

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/GuiStyle.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RichText.h"
#include "engine/window/Font.h"

namespace eng {

struct PlacedText {
  std::string text;  // one line's piece of a run, no line breaks
  Color color;
  int size = 0;
  glm::vec2 origin;  // top-left of the piece's line box
};

// `baseSize` is used for runs without their own size (and 0 there means the front end's 14 px).
std::vector<PlacedText> PlaceText(Font& font, const std::vector<ui::TextRun>& runs, const ui::Rect& rect,
                                  ui::TextAnchor anchor, int baseSize);

inline constexpr int kDefaultFontSize = 14;

}  // namespace eng
