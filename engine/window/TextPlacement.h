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
  bool bold = false;
  glm::vec2 origin;  // top-left of the piece's line box
};

// The faces text is set in; bold runs use the regular face when there is no bold one.
struct TextFonts {
  TextFonts(Font& regularFace, Font* boldFace = nullptr) : regular(&regularFace), bold(boldFace) {}
  Font& For(bool isBold) const { return isBold && bold ? *bold : *regular; }
  Font* regular;
  Font* bold;
};

// `baseSize` is used for runs without their own size (and 0 there means the front end's 14 px).
// With `wordWrap`, a word that would cross the right edge starts a new line (a single word wider
// than the rectangle stays whole).
std::vector<PlacedText> PlaceText(const TextFonts& fonts, const std::vector<ui::TextRun>& runs, const ui::Rect& rect,
                                  ui::TextAnchor anchor, int baseSize, bool wordWrap = false);

inline constexpr int kDefaultFontSize = 14;

}  // namespace eng
