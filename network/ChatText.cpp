/*
 * Turns a sender's name and typed text into one rich-text line, each cleaned separately before the
 * colour tags go around the name.
 */
#include "network/ChatText.h"

#include "engine/ui/RichText.h"

namespace game {

size_t ChatCharacters(std::string_view text) {
  size_t n = 0;
  // UTF-8 continuation bytes (10xxxxxx) are skipped, so a two-byte "é" counts as one.
  for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

namespace {

std::string Trimmed(std::string s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const size_t last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

}  // namespace

std::string CleanChatText(std::string_view typed) {
  std::string text(typed);
  for (char& c : text) {
    // Without the cast, bytes of multi-byte characters could be negative where char is signed and
    // be blanked as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  // "<<b>b>" loses its inner tag and becomes a tag: strip until nothing changes.
  for (int pass = 0; pass < 64; ++pass) {
    std::string stripped = eng::ui::StripRichText(text);
    if (stripped == text) break;
    text = std::move(stripped);
  }
  return Trimmed(std::move(text));
}

std::string ChatLine(std::string_view userName, std::string_view typed) {
  return "<color=yellow>" + CleanChatText(userName) + " : </color>" + CleanChatText(typed);
}

}  // namespace game
