// Text layout from the system font: glyph placement, lines, measuring and UTF-8 decoding. No
// display is needed.
#include <gtest/gtest.h>

#include "engine/window/Font.h"

using namespace eng;

namespace {

// Checks the font's layout against its own measurements, so no glyph width has to be written down.
// The fixture loads the default face anew for each of its tests, and a failed load stops the test
// before its body runs. Layout, Measure and AtlasFor must agree at one pixel size, since callers
// position text with one and draw with another. Loading errors are tested without the fixture,
// because there the load has to fail.
class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    font = Font::Load(Font::kDefaultPath, &error);
    ASSERT_NE(font, nullptr) << error;
  }
  std::unique_ptr<Font> font;
};

TEST_F(FontTest, GlyphsFollowEachOtherAndLinesStackDown) {
  std::vector<Font::Quad> quads;
  glm::vec2 end = font->Layout("Ab", 20, {100, 50}, &quads);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_GT(quads[1].min.x, quads[0].min.x);
  // The pen starts at x = 100; a glyph's box may begin up to a pixel to the left of it.
  EXPECT_GE(quads[0].min.x, 99);
  EXPECT_GE(quads[0].min.y, 50) << "glyphs hang below the line's top";
  EXPECT_LE(quads[0].max.y, 50 + font->AtlasFor(20).lineHeight);
  EXPECT_FLOAT_EQ(end.x - 100, font->Measure("Ab", 20).x) << "the pen stops where measuring says";
  for (const Font::Quad& q : quads) {
    EXPECT_GT(q.uvMax.x, q.uvMin.x);
    EXPECT_LE(q.uvMax.x, 1.0f);
    EXPECT_LE(q.uvMax.y, 1.0f);
  }

  quads.clear();
  glm::vec2 twoLines = font->Layout("W\nW", 20, {10, 10}, &quads);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_FLOAT_EQ(quads[0].min.x, quads[1].min.x) << "a new line starts at the left again";
  // The same letter stands on both lines, so the tops differ by exactly one line height; two
  // different letters could start at different depths.
  EXPECT_FLOAT_EQ(quads[1].min.y - quads[0].min.y, font->AtlasFor(20).lineHeight);
  EXPECT_FLOAT_EQ(twoLines.y, 10 + font->AtlasFor(20).lineHeight);
  EXPECT_FLOAT_EQ(font->Measure("W\nWWW", 20).y, 2 * font->AtlasFor(20).lineHeight);
  EXPECT_FLOAT_EQ(font->Measure("W\nWWW", 20).x, font->Measure("WWW", 20).x);
  EXPECT_EQ(font->Measure("", 20).x, 0);
}

TEST_F(FontTest, SizesAreBakedOnDemandAndHeldToTheUsableRange) {
  EXPECT_GT(font->Measure("Menu", 40).x, font->Measure("Menu", 20).x * 1.8f);
  EXPECT_EQ(font->AtlasFor(1).pixelSize, Font::kMinSize);
  EXPECT_EQ(font->AtlasFor(100000).pixelSize, Font::kMaxSize);
  EXPECT_EQ(font->AtlasFor(-3).pixelSize, Font::kMinSize);
  const Font::Atlas& big = font->AtlasFor(Font::kMaxSize);
  // The glyph table starts at kFirstChar, hence the offset; a box with some width shows that the
  // glyph got a place in the atlas.
  EXPECT_GT(big.glyphs['W' - Font::kFirstChar].x1, big.glyphs['W' - Font::kFirstChar].x0) << "the largest size fits";
}

TEST_F(FontTest, Utf8TextDecodesAndUnknownCharactersShowAsQuestionMarks) {
  struct Case {
    const char* text;
    std::vector<uint32_t> codePoints;
  } cases[] = {
      {"Ol\xC3\xA1", {'O', 'l', 0xE1}},
      {"\xC3\xA7\xC3\xA3o", {0xE7, 0xE3, 'o'}},
      {"\xE2\x82\xAC", {0x20AC}},
      {"\xC3", {0xFFFD}},          // cut short
      {"\x80x", {0xFFFD, 'x'}},    // a continuation byte on its own
  };
  for (const Case& c : cases) {
    std::string_view text = c.text;
    std::vector<uint32_t> got;
    // NextCodePoint moves i past what it read and the loop has no step of its own, so broken bytes
    // must advance it too: "\x80x" takes i from 0 to 1 to 2.
    for (size_t i = 0; i < text.size();) got.push_back(Font::NextCodePoint(text, i));
    EXPECT_EQ(got, c.codePoints) << c.text;
  }
  EXPECT_FLOAT_EQ(font->Measure("\xE2\x82\xAC", 20).x, font->Measure("?", 20).x);
  EXPECT_GT(font->Measure("\xC3\xA7", 20).x, 0) << "Latin-1 letters have their own glyphs";
}

TEST(FontLoad, MissingOrBrokenFilesAreNamed) {
  std::string error;
  EXPECT_EQ(Font::Load("/nonexistent/font.ttf", &error), nullptr);
  EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
  // A plain text file can be opened, so this refusal has to come from the format check.
  EXPECT_EQ(Font::Load("/etc/hostname", &error), nullptr);
  EXPECT_NE(error.find("not a TrueType font"), std::string::npos) << error;
}

}  // namespace
