#include "engine/window/TextPlacement.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

struct Line {
  std::vector<PlacedText> pieces;
  float width = 0, height = 0;
};

}  // namespace

std::vector<PlacedText> PlaceText(Font& font, const std::vector<ui::TextRun>& runs, const ui::Rect& rect,
                                  ui::TextAnchor anchor, int baseSize) {
  if (baseSize <= 0) baseSize = kDefaultFontSize;
  std::vector<Line> lines(1);
  for (const ui::TextRun& run : runs) {
    int size = run.size > 0 ? run.size : baseSize;
    size_t start = 0;
    while (start <= run.text.size()) {
      size_t end = run.text.find('\n', start);
      std::string piece = run.text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      Line& line = lines.back();
      glm::vec2 extent = font.Measure(piece, size);
      if (!piece.empty()) line.pieces.push_back({piece, run.color, size, {line.width, 0}});
      line.width += extent.x;
      line.height = std::max(line.height, font.AtlasFor(size).lineHeight);
      if (end == std::string::npos) break;
      lines.emplace_back();
      start = end + 1;
    }
  }
  float total = 0;
  for (Line& line : lines) {
    if (line.height == 0) line.height = font.AtlasFor(baseSize).lineHeight;
    total += line.height;
  }
  const int column = static_cast<int>(anchor) % 3;  // 0 left, 1 centre, 2 right
  const int row = static_cast<int>(anchor) / 3;     // 0 upper, 1 middle, 2 lower
  float y = rect.y + (row == 0 ? 0.0f : row == 1 ? (rect.height - total) * 0.5f : rect.height - total);
  std::vector<PlacedText> out;
  for (Line& line : lines) {
    float x = rect.x + (column == 0 ? 0.0f : column == 1 ? (rect.width - line.width) * 0.5f : rect.width - line.width);
    // Smaller runs sit on the line's baseline rather than its top.
    int tallest = line.pieces.empty() ? baseSize : 0;
    for (const PlacedText& piece : line.pieces) tallest = std::max(tallest, piece.size);
    const float baseline = font.AtlasFor(tallest).ascent;
    for (PlacedText& piece : line.pieces) {
      float drop = baseline - font.AtlasFor(piece.size).ascent;
      piece.origin = {std::round(x + piece.origin.x), std::round(y + drop)};
      out.push_back(std::move(piece));
    }
    y += line.height;
  }
  return out;
}

}  // namespace eng
