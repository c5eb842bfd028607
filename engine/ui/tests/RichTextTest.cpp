// Colour mark-up in texts: what each kind of tag does to the runs, and mark-up that is left as typed.
#include <gtest/gtest.h>

#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"

using namespace eng;
using namespace eng::ui;

namespace {

// What one run must look like. Bold and size default to the values of a run outside any such tag,
// so a case spells them out only when a tag sets them; a size without bold still needs the false
// before it, as in the "S" run with 30.
struct Expected {
  std::string text;
  // Compared with alpha included, so the six-digit tag #FF9900 is expected as #FF9900FF.
  std::string hex;  // "#RRGGBBAA"
  bool bold = false;
  int size = 0;
};

struct Case {
  const char* name;
  std::string input;
  std::vector<Expected> runs;
};

// Matches Color{}, the base colour handed to the parser, and so marks text that no colour tag
// covers.
constexpr const char* kWhite = "#FFFFFFFF";

TEST(RichText, SplitsMarkupIntoRuns) {
  const std::vector<Case> cases = {
      {"plain text", "hello", {{"hello", kWhite}}},
      {"kill feed, quoted hex", "Ann <color='#FF9900'>Rifle</color> Bob",
       {{"Ann ", kWhite}, {"Rifle", "#FF9900FF"}, {" Bob", kWhite}}},
      {"chat line, named colour", "<color=yellow>Ann : </color>hi", {{"Ann : ", "#FFFF00FF"}, {"hi", kWhite}}},
      {"double quotes and alpha", "<color=\"#00FF0080\">x</color>", {{"x", "#00FF0080"}}},
      {"nested colours restore the outer one", "<color=red>r<color=blue>b</color>r</color>",
       {{"r", "#FF0000FF"}, {"b", "#0000FFFF"}, {"r", "#FF0000FF"}}},
      {"an open tag runs to the end", "<color=red>open", {{"open", "#FF0000FF"}}},
      {"bold and size", "<b>B</b><size=30>S</size>", {{"B", kWhite, true}, {"S", kWhite, false, 30}}},
      {"a lone '<' stays", "I <3 you", {{"I <3 you", kWhite}}},
      {"a closing tag with nothing open stays", "</color>x", {{"</color>x", kWhite}}},
      {"an unknown colour name stays", "<color=nope>x</color>", {{"<color=nope>x</color>", kWhite}}},
      {"a short hex stays", "<color=#FF99>x", {{"<color=#FF99>x", kWhite}}},
      {"an unknown tag stays", "<u>x</u>", {{"<u>x</u>", kWhite}}},
      {"empty tags leave no empty runs", "<color=red></color>a", {{"a", kWhite}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TextRun> runs = ParseRichText(c.input, Color{});
    // Stops the test on a wrong count, since the loop below indexes both lists with the same i;
    // cases later in the table then do not run.
    ASSERT_EQ(runs.size(), c.runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].text, c.runs[i].text);
      EXPECT_EQ(runs[i].color.ToHex(), c.runs[i].hex);
      EXPECT_EQ(runs[i].bold, c.runs[i].bold);
      EXPECT_EQ(runs[i].size, c.runs[i].size);
    }
  }
}

TEST(RichText, StrippedTextIsWhatThePlayerReads) {
  EXPECT_EQ(StripRichText("Ann <color='#FF9900'>Rifle</color> Bob"), "Ann Rifle Bob");
  EXPECT_EQ(StripRichText("I <3 <b>you</b>"), "I <3 you");
}

TEST(RichText, ATextElementUsesItsColourAsBaseAndCanTurnMarkupOff) {
  Text t;
  t.text = "a <color=red>b</color>";
  // Blue is neither the white of the table above nor the red of the tag, so the first run shows
  // that the element's own colour was used.
  t.color = Color{0, 0, 1, 1};
  auto runs = t.Runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].color, (Color{0, 0, 1, 1}));
  EXPECT_EQ(runs[1].color.ToHex(), "#FF0000FF");
  EXPECT_EQ(t.PlainText(), "a b");

  // The same element is asked again after the switch, so its runs must follow the current flag:
  // one run with the tags left in.
  t.richText = false;
  runs = t.Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].text, "a <color=red>b</color>");
}

}  // namespace
