/*
 * Turns UTF-8 text into textured rectangles and sizes. Load keeps the whole font file in memory,
 * and AtlasFor later bakes from those bytes, one bitmap per pixel size, cached in atlases_. Layout
 * and Measure both fetch that atlas, decode with NextCodePoint and add up the same glyph advances,
 * so measured and laid-out widths agree.
 */
#include "engine/window/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include <stb_truetype.h>

namespace eng {

std::unique_ptr<Font> Font::Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "font \"" + path + "\" could not be opened (install fonts-dejavu-core)";
    return nullptr;
  }
  auto font = std::unique_ptr<Font>(new Font());
  font->file_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (font->file_.empty() || stbtt_GetNumberOfFonts(font->file_.data()) < 1 ||
      !stbtt_InitFont(&info, font->file_.data(), stbtt_GetFontOffsetForIndex(font->file_.data(), 0))) {
    if (error) *error = "\"" + path + "\" is not a TrueType font";
    return nullptr;
  }
  return font;
}

const Font::Atlas& Font::AtlasFor(int pixelSize) {
  pixelSize = std::clamp(pixelSize, kMinSize, kMaxSize);
  // Entries are never removed, so the returned reference holds as long as the font does.
  auto& slot = atlases_[pixelSize];
  if (slot) return *slot;
  auto atlas = std::make_unique<Atlas>();
  atlas->pixelSize = pixelSize;
  stbtt_bakedchar baked[kCharCount];
  // The smallest square-ish atlas that holds every glyph of this size.
  for (int w = 128;; w *= 2) {
    int h = w;
    atlas->alpha.assign(static_cast<size_t>(w) * h, 0);
    int rows = stbtt_BakeFontBitmap(file_.data(), 0, static_cast<float>(pixelSize), atlas->alpha.data(), w, h,
                                    kFirstChar, kCharCount, baked);
    // A positive result means that all glyphs fitted. Otherwise the side doubles, 128, 256 and so
    // on, and the bitmap is cleared and baked again; 4096 is the last side tried.
    if (rows > 0 || w >= 4096) {
      atlas->width = w;
      atlas->height = h;
      break;
    }
  }
  for (int c = 0; c < kCharCount; ++c) {
    const stbtt_bakedchar& b = baked[c];
    atlas->glyphs[c] = {static_cast<float>(b.x0), static_cast<float>(b.y0), static_cast<float>(b.x1),
                        static_cast<float>(b.y1), b.xoff, b.yoff, b.xadvance};
  }
  stbtt_fontinfo info;
  stbtt_InitFont(&info, file_.data(), stbtt_GetFontOffsetForIndex(file_.data(), 0));
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(pixelSize));
  atlas->ascent = std::round(ascent * scale);
  atlas->lineHeight = std::round((ascent - descent + gap) * scale);
  slot = std::move(atlas);
  return *slot;
}

uint32_t Font::NextCodePoint(std::string_view text, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char first = byte(i++);
  if (first < 0x80) return first;
  int extra = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : -1;
  if (extra < 0 || first >= 0xF8) return 0xFFFD;
  // The mask keeps the lead byte's payload bits. For the bytes C3 A9, extra is 1, the mask 0x1F
  // leaves 3, and 3 << 6 | 0x29 gives 0xE9.
  uint32_t cp = first & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks a sequence is not consumed, so the next call starts with it and a plain
    // letter there is not lost.
    if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (byte(i++) & 0x3F);
  }
  return cp;
}

glm::vec2 Font::Layout(std::string_view text, int pixelSize, glm::vec2 origin, std::vector<Quad>* out) {
  const Atlas& a = AtlasFor(pixelSize);
  glm::vec2 pen = origin;
  float baseline = origin.y + a.ascent;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = NextCodePoint(text, i);
    if (cp == '\n') {
      pen.x = origin.x;
      baseline += a.lineHeight;
      pen.y += a.lineHeight;
      continue;
    }
    if (cp < kFirstChar || cp >= static_cast<uint32_t>(kFirstChar + kCharCount)) cp = '?';
    const Glyph& g = a.glyphs[cp - kFirstChar];
    // A glyph without a box, such as a space, adds no quad but still moves the pen.
    if (out && g.x1 > g.x0) {
      // Snap to whole pixels so small text stays crisp.
      glm::vec2 min{std::round(pen.x + g.offsetX), std::round(baseline + g.offsetY)};
      glm::vec2 size{g.x1 - g.x0, g.y1 - g.y0};
      out->push_back({min, min + size, {g.x0 / a.width, g.y0 / a.height}, {g.x1 / a.width, g.y1 / a.height}});
    }
    pen.x += g.advance;
  }
  // pen.y is the top of the last line, not its baseline, so the result can serve as the next run's
  // origin. A '\n' in that run returns to where that run began.
  return pen;
}

glm::vec2 Font::Measure(std::string_view text, int pixelSize) {
  const Atlas& a = AtlasFor(pixelSize);
  float widest = 0, line = 0;
  int lines = 1;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = NextCodePoint(text, i);
    if (cp == '\n') {
      widest = std::max(widest, line);
      line = 0;
      ++lines;
      continue;
    }
    if (cp < kFirstChar || cp >= static_cast<uint32_t>(kFirstChar + kCharCount)) cp = '?';
    line += a.glyphs[cp - kFirstChar].advance;
  }
  // The last line has no '\n' to record it, so it is compared here. Empty text measures 0 wide and
  // one line high, and a trailing '\n' adds a line.
  return {std::max(widest, line), a.lineHeight * lines};
}

}  // namespace eng
