/*
 * Lays styled runs of text out inside a rectangle. PlaceText first fills lines, breaking at
 * newlines and, if asked, between words; only then are the total height and each line's width
 * known, so the anchor is applied in a second pass that gives the pieces their final origins.
 */
#include "engine/window/TextPlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace eng {

namespace {

// While lines are being filled, a piece's origin.x is its offset from the line's left edge.
// SIZE_MAX matches no run index, so the first text on a line starts a new piece.
struct Line {
  std::vector<PlacedText> pieces;
  float width = 0, height = 0;
  size_t lastRun = SIZE_MAX;  // the run the last piece came from
};

}  // namespace

// Words with the spaces that follow them, so wrapping can break between them.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    size_t space = text.find(' ', i);
    // Spaces stay with the word before them: "a  b c" splits into "a  ", "b " and "c".
    size_t next = space == std::string::npos ? text.size() : text.find_first_not_of(' ', space);
    if (next == std::string::npos) next = text.size();
    words.push_back(text.substr(i, next - i));
    i = next;
  }
  return words;
}

std::vector<PlacedText> PlaceText(const TextFonts& fonts, const std::vector<ui::TextRun>& runs, const ui::Rect& rect,
                                  ui::TextAnchor anchor, int baseSize, bool wordWrap) {
  if (baseSize <= 0) baseSize = kDefaultFontSize;
  Font& font = *fonts.regular;
  std::vector<Line> lines(1);
  for (size_t r = 0; r < runs.size(); ++r) {
    const ui::TextRun& run = runs[r];
    const int size = run.size > 0 ? run.size : baseSize;
    Font& face = fonts.For(run.bold);
    const float lineHeight = face.AtlasFor(size).lineHeight;
    auto add = [&](const std::string& text) {
      Line& line = lines.back();
      line.height = std::max(line.height, lineHeight);
      if (text.empty()) return;
      // Words of one run on one line stay one piece.
      if (line.lastRun == r) {
        line.pieces.back().text += text;
      } else {
        line.pieces.push_back({text, run.color, size, run.bold, {line.width, 0}});
        line.lastRun = r;
      }
      line.width += face.Measure(text, size).x;
    };
    size_t start = 0;
    // The <= matters for text ending in a newline: "a\n" makes one more pass at start = 2 with an
    // empty segment, which gives the last line its height.
    while (start <= run.text.size()) {
      size_t end = run.text.find('\n', start);
      std::string segment = run.text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!wordWrap) {
        add(segment);
      } else {
        for (const std::string& word : Words(segment)) {
          std::string bare = word.substr(0, word.find_last_not_of(' ') + 1);
          // Trailing spaces do not count towards the fit. In a width of 100, a line at 80 still
          // takes a word measuring 20. A word too wide for the rectangle stays whole, since an
          // empty line is never wrapped.
          if (lines.back().width > 0 && lines.back().width + face.Measure(bare, size).x > rect.width) lines.emplace_back();
          add(word);
        }
        // Words returns nothing for an empty segment, so this call is what gives a blank line its
        // height.
        if (segment.empty()) add({});
      }
      if (end == std::string::npos) break;
      lines.emplace_back();
      start = end + 1;
    }
  }
  float total = 0;
  for (Line& line : lines) {
    // Without any runs the one starting line has no height yet and takes the base size's.
    if (line.height == 0) line.height = font.AtlasFor(baseSize).lineHeight;
    total += line.height;
  }
  const int column = static_cast<int>(anchor) % 3;  // 0 left, 1 centre, 2 right
  const int row = static_cast<int>(anchor) / 3;     // 0 upper, 1 middle, 2 lower
  // Text 40 high centred in 100 starts 30 down. Text taller than the rectangle gets a negative
  // offset and sticks out above.
  float y = rect.y + (row == 0 ? 0.0f : row == 1 ? (rect.height - total) * 0.5f : rect.height - total);
  std::vector<PlacedText> out;
  for (Line& line : lines) {
    float x = rect.x + (column == 0 ? 0.0f : column == 1 ? (rect.width - line.width) * 0.5f : rect.width - line.width);
    // Smaller runs sit on the line's baseline rather than its top.
    int tallest = line.pieces.empty() ? baseSize : 0;
    for (const PlacedText& piece : line.pieces) tallest = std::max(tallest, piece.size);
    const float baseline = font.AtlasFor(tallest).ascent;
    for (PlacedText& piece : line.pieces) {
      // If the line's ascent is 16 and this piece's is 10, the piece moves down 6 to share the
      // baseline.
      float drop = baseline - fonts.For(piece.bold).AtlasFor(piece.size).ascent;
      // Whole pixels keep glyph texels lined up with the screen, which avoids blur from linear
      // filtering.
      piece.origin = {std::round(x + piece.origin.x), std::round(y + drop)};
      out.push_back(std::move(piece));
    }
    y += line.height;
  }
  return out;
}

}  // namespace eng
