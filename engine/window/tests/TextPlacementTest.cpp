// Interface texts inside their rectangles: alignment, coloured runs on one line, line breaks and
// per-run sizes.
#include <gtest/gtest.h>

#include "engine/window/TextPlacement.h"

using namespace eng;
using ui::TextAnchor;

namespace {

// Places runs of text in a rectangle and compares the resulting pieces with positions worked out
// from the font's own Measure and line height. PlaceText returns one piece per stretch of a run on
// a line, each with its text, colour, size, face and origin. The origin is the top left of the
// piece, not its baseline, which the tests with mixed sizes depend on. The fixture supplies the
// regular face, and the bold one is loaded where it is needed.
class TextPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    font = Font::Load(Font::kDefaultPath, &error);
    ASSERT_NE(font, nullptr) << error;
  }
  std::unique_ptr<Font> font;
  // Its right edge is 100 + 300 = 400 and its bottom edge 50 + 80 = 130, the numbers the alignment
  // cases use.
  const ui::Rect box{100, 50, 300, 80};
  const Color white{1, 1, 1, 1}, yellow{1, 1, 0, 1};
};

TEST_F(TextPlacementTest, AlignmentPlacesTheTextBlockInsideTheRectangle) {
  const std::vector<ui::TextRun> runs{{"Resume", white}};
  const float width = font->Measure("Resume", 20).x, height = font->AtlasFor(20).lineHeight;
  struct Case {
    TextAnchor anchor;
    glm::vec2 origin;
  } cases[] = {
      {TextAnchor::UpperLeft, {100, 50}},
      {TextAnchor::MiddleCenter, {100 + (300 - width) / 2, 50 + (80 - height) / 2}},
      {TextAnchor::LowerRight, {400 - width, 130 - height}},
      {TextAnchor::LowerLeft, {100, 130 - height}},
  };
  for (const Case& c : cases) {
    auto placed = PlaceText(*font, runs, box, c.anchor, 20);
    ASSERT_EQ(placed.size(), 1u);
    // Measured widths can be fractional, so a pixel of slack allows for origins on whole pixels.
    EXPECT_NEAR(placed[0].origin.x, c.origin.x, 1.0f) << static_cast<int>(c.anchor);
    EXPECT_NEAR(placed[0].origin.y, c.origin.y, 1.0f) << static_cast<int>(c.anchor);
  }
}

TEST_F(TextPlacementTest, RunsFollowEachOtherAndBreakIntoLines) {
  // As the chat writes it: "<color=yellow>Ana : </color>hello\nbye"
  const std::vector<ui::TextRun> runs{{"Ana : ", yellow}, {"hello\nbye", white}};
  auto placed = PlaceText(*font, runs, box, TextAnchor::UpperLeft, 17);
  // The second run is cut at its newline, which ends up in neither piece: one piece plus two.
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_EQ(placed[0].text, "Ana : ");
  EXPECT_EQ(placed[0].color, yellow);
  EXPECT_EQ(placed[1].text, "hello");
  EXPECT_EQ(placed[1].color, white);
  EXPECT_NEAR(placed[1].origin.x, 100 + font->Measure("Ana : ", 17).x, 1.0f);
  EXPECT_EQ(placed[1].origin.y, placed[0].origin.y);
  EXPECT_EQ(placed[2].text, "bye");
  EXPECT_EQ(placed[2].origin.x, 100) << "a new line starts at the left edge";
  EXPECT_EQ(placed[2].origin.y, 50 + font->AtlasFor(17).lineHeight);
}

TEST_F(TextPlacementTest, RunSizesOverrideTheBaseAndUnsizedTextGetsTheDefault) {
  auto placed = PlaceText(*font, {{"big", white, false, false, 40}, {"small", white}}, box, TextAnchor::UpperLeft, 12);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0].size, 40);
  EXPECT_EQ(placed[1].size, 12);
  // Origins are tops, so for a shared baseline the shorter text has to start lower down.
  EXPECT_GT(placed[1].origin.y, placed[0].origin.y) << "the small run sits on the big one's baseline";
  // A base size of 0 counts as none given.
  EXPECT_EQ(PlaceText(*font, {{"x", white}}, box, TextAnchor::UpperLeft, 0)[0].size, kDefaultFontSize);
  EXPECT_TRUE(PlaceText(*font, {}, box, TextAnchor::UpperLeft, 12).empty());
}

TEST_F(TextPlacementTest, WordWrapBreaksBetweenWordsInsideTheWidth) {
  // Wide enough for "take the" with 2 pixels to spare, but not for "axe" after it.
  const ui::Rect narrow{0, 0, font->Measure("take the", 16).x + 2, 200};
  const std::vector<ui::TextRun> runs{{"take the ", white}, {"axe", yellow}, {" now", white}};
  auto placed = PlaceText(*font, runs, narrow, TextAnchor::UpperLeft, 16, true);
  std::vector<std::pair<std::string, float>> got;
  for (auto& p : placed) got.push_back({p.text, p.origin.y});
  const float line = font->AtlasFor(16).lineHeight;
  // The box starts at y = 0, so a piece's y is its line number times the line height. Spaces stay
  // in their runs, also at a break.
  std::vector<std::pair<std::string, float>> expected{{"take the ", 0}, {"axe", line}, {" now", line}};
  EXPECT_EQ(got, expected);
  // The space after "the" is measured too but may hang over the edge, hence one space of slack.
  for (auto& p : placed) EXPECT_LE(p.origin.x + font->Measure(p.text, 16).x, narrow.xMax() + font->Measure(" ", 16).x);

  auto unwrapped = PlaceText(*font, runs, narrow, TextAnchor::UpperLeft, 16, false);
  for (auto& p : unwrapped) EXPECT_EQ(p.origin.y, 0) << "without wrapping it all stays on one line";
  auto longWord = PlaceText(*font, {{"Supercalifragilistic", white}}, {0, 0, 20, 50}, TextAnchor::UpperLeft, 16, true);
  ASSERT_EQ(longWord.size(), 1u) << "a word wider than the box stays whole";
}

TEST_F(TextPlacementTest, BoldRunsAreSetInTheBoldFace) {
  std::string error;
  // PlaceText gets a plain pointer to this face, so it has to stay alive through the call.
  auto bold = Font::Load(Font::kDefaultBoldPath, &error);
  ASSERT_NE(bold, nullptr) << error;
  const std::vector<ui::TextRun> runs{{"Gold ", white, true}, {"100", white}};
  auto placed = PlaceText(TextFonts(*font, bold.get()), runs, box, TextAnchor::UpperLeft, 20);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_TRUE(placed[0].bold);
  EXPECT_FALSE(placed[1].bold);
  EXPECT_NEAR(placed[1].origin.x, 100 + bold->Measure("Gold ", 20).x, 1.0f) << "measured in the face it is drawn in";
  // Guards the check above: if both faces were equally wide, measuring in the wrong one would pass
  // too.
  EXPECT_NE(bold->Measure("Gold ", 20).x, font->Measure("Gold ", 20).x);
}

}  // namespace
