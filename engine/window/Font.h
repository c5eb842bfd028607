#pragma once
// Text from a TrueType font (stb_truetype), baked into an alpha atlas per pixel size on first use.
// Covers Latin-1 (the game's Portuguese and English texts); other characters show as '?'.
// Needs no GL: layout is plain arithmetic, so it is tested without a display.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace eng {

class Font {
 public:
  static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* kDefaultBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  static constexpr int kFirstChar = 32, kCharCount = 224;  // space .. U+00FF
  static constexpr int kMinSize = 6, kMaxSize = 128;

  static std::unique_ptr<Font> Load(const std::string& path, std::string* error);

  struct Glyph {
    float x0, y0, x1, y1;  // atlas pixels
    float offsetX, offsetY, advance;
  };
  struct Atlas {
    int pixelSize = 0;
    int width = 0, height = 0;
    std::vector<unsigned char> alpha;  // width x height, rows top first
    std::array<Glyph, kCharCount> glyphs{};
    float ascent = 0, lineHeight = 0;
  };
  // The atlas for a size (held to [kMinSize, kMaxSize]), baked the first time it is asked for.
  const Atlas& AtlasFor(int pixelSize);

  // One glyph's rectangle on screen (pixels, y down) and in the atlas (0..1).
  struct Quad {
    glm::vec2 min, max;
    glm::vec2 uvMin, uvMax;
  };
  // Lays out UTF-8 text whose first line's top is at `origin.y`; '\n' starts a new line. Returns
  // where the pen stops, so coloured runs of one line can follow each other.
  glm::vec2 Layout(std::string_view text, int pixelSize, glm::vec2 origin, std::vector<Quad>* out);
  // Width of the widest line and height of all lines.
  glm::vec2 Measure(std::string_view text, int pixelSize);

  // The next code point of UTF-8 text (advancing `i`); a broken sequence gives U+FFFD.
  static uint32_t NextCodePoint(std::string_view text, size_t& i);

 private:
  Font() = default;
  std::vector<unsigned char> file_;
  std::map<int, std::unique_ptr<Atlas>> atlases_;
};

}  // namespace eng
