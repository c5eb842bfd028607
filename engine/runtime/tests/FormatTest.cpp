// Text forms used by stored and wire texts, whatever the machine's locale.
#include <gtest/gtest.h>

#include <clocale>

#include "engine/runtime/Format.h"
#include "engine/runtime/Random.h"

using namespace eng;

// Checks number formatting, strict parsing, splitting, dates and the seeded random generator
// against fixed expectations. The number table is shared by two tests, one under the locale the
// process starts with and one under a German locale whose decimal separator is a comma. setlocale
// acts on the whole process, so the second test puts the C locale back before it ends.
static void ExpectInvariantNumbers() {
  const std::pair<float, const char*> floats[] = {
      {12.5f, "12.5"}, {3.0f, "3"}, {-7.25f, "-7.25"}, {0.1f, "0.1"}, {1234567.0f, "1234567"},
      {0.0f, "0"},     {-0.0f, "0"}, {1.0f / 3.0f, "0.3333333"}, {1e7f, "1E+07"},
  };
  // A third keeps seven significant digits, negative zero loses its sign, and 1e7 turns to an
  // exponent while 1234567 is still written out.
  for (auto& [value, text] : floats) EXPECT_EQ(fmt::FormatFloat(value), text) << value;
  EXPECT_EQ(fmt::FormatInt(-42), "-42");
  EXPECT_EQ(fmt::FormatHex(255), "FF");
  // The second argument is the width, filled with zeros from the left: three hex digits get three
  // zeros here, and 42 gets six below.
  EXPECT_EQ(fmt::FormatHex(0xabc, 6), "000ABC");
  EXPECT_EQ(fmt::PadInt(42, 8), "00000042");
}

TEST(Format, NumbersInTheInvariantForm) { ExpectInvariantNumbers(); }

// A comma-decimal locale must change nothing; without one installed (scripts/install-deps.sh makes
// it) the test says so instead of passing unseen.
TEST(Format, NumbersInTheInvariantFormUnderACommaLocale) {
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
  ExpectInvariantNumbers();
  std::setlocale(LC_ALL, "C");
}

TEST(Format, ParsingRefusesAnythingButANumber) {
  // Blanks around the number and a leading sign are accepted, but 99999999999 does not fit an int
  // and gives no value rather than a wrapped one.
  const std::pair<const char*, std::optional<int>> ints[] = {
      {"12", 12}, {" -3 ", -3}, {"+7", 7}, {"", std::nullopt}, {"12a", std::nullopt},
      {"1.5", std::nullopt}, {"99999999999", std::nullopt}, {"-", std::nullopt}, {"0x10", std::nullopt},
  };
  for (auto& [text, value] : ints) EXPECT_EQ(fmt::ParseInt(text), value) << text;
  EXPECT_EQ(fmt::ParseFloat("12.5"), 12.5f);
  EXPECT_EQ(fmt::ParseFloat("-0.25"), -0.25f);
  EXPECT_EQ(fmt::ParseFloat("12,5"), std::nullopt);
  EXPECT_EQ(fmt::ParseFloat("1e999"), std::nullopt);
  EXPECT_EQ(fmt::ParseFloat("nan"), std::nullopt);
}

TEST(Format, SplitKeepsEmptyParts) {
  EXPECT_EQ(fmt::Split("a,,b,", ','), (std::vector<std::string>{"a", "", "b", ""}));
  // Empty text gives one empty part, not an empty list: there is one part more than there are
  // separators.
  EXPECT_EQ(fmt::Split("", ','), (std::vector<std::string>{""}));
}

TEST(Format, DatesAndTimes) {
  fmt::DateTime t{2026, 12, 22, 21, 7, 5};
  // hh is the twelve-hour clock, so hour 21 prints as 09, and hour 0 below prints as 12 AM.
  EXPECT_EQ(fmt::FormatDateTime(t, "yyyy.MM.dd.hh.mm"), "2026.12.22.09.07");
  EXPECT_EQ(fmt::FormatDateTime({2026, 1, 2, 0, 30, 0}, "hh:mm tt"), "12:30 AM");
  EXPECT_EQ(fmt::FormatIsoDateTime(t), "2026-12-22T21:07:05Z");
  EXPECT_EQ(fmt::ParseIsoDateTime("2026-12-22T21:07:05Z"), t);
  EXPECT_EQ(fmt::ParseIsoDateTime("2026-13-22T21:07:05Z"), std::nullopt);
  EXPECT_EQ(fmt::ParseIsoDateTime("yesterday"), std::nullopt);
  EXPECT_EQ(fmt::DateTime({2026, 3, 1}).DaysSinceEpoch() - fmt::DateTime({2026, 2, 28}).DaysSinceEpoch(), 1);
  EXPECT_EQ(fmt::DateTime({1970, 1, 1}).DaysSinceEpoch(), 0);
}

TEST(RandomNumbers, RangesAndRepeatability) {
  Random a(7), b(7);
  bool sawMin = false, sawMax = false;
  for (int i = 0; i < 2000; ++i) {
    int v = a.Range(0, 3);
    // Every draw advances the generator, so a and b stay equal only while both make the same calls
    // in the same order.
    EXPECT_EQ(v, b.Range(0, 3));
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3) << "the integer maximum is excluded";
    float f = a.Range(-1.0f, 1.0f);
    EXPECT_EQ(f, b.Range(-1.0f, 1.0f));
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
    sawMin = sawMin || v == 0;
    sawMax = sawMax || v == 2;
  }
  EXPECT_TRUE(sawMin && sawMax);
  // An empty or reversed range gives back its first argument.
  EXPECT_EQ(a.Range(5, 5), 5);
  EXPECT_EQ(a.Range(5, 2), 5);
  Random c(8);
  EXPECT_NE(Random(7).NextU32(), c.NextU32());
}
