// Any interface text (a player's name or chat line shown with mark-up) splits into runs whose text
// is the text without its mark-up, with no two neighbours of one style and no negative size.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/ui/RichText.h"

namespace {

[[noreturn]] void Fail(const char* why) {
  std::fprintf(stderr, "fuzz_rich_text: %s\n", why);
  std::abort();
}

bool SameStyle(const eng::ui::TextRun& a, const eng::ui::TextRun& b) {
  return a.color == b.color && a.bold == b.bold && a.italic == b.italic && a.size == b.size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto runs = eng::ui::ParseRichText(text, eng::Color{});
  std::string joined;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (runs[i].size < 0) Fail("a run with a negative size");
    if (i > 0 && SameStyle(runs[i - 1], runs[i])) Fail("two neighbouring runs of one style");
    joined += runs[i].text;
  }
  if (joined != eng::ui::StripRichText(text)) Fail("the runs' text is not the stripped text");
  eng::Color colour;
  eng::ui::ParseMarkupColor(text, colour);
  return 0;
}
