/*
 * Trims a typed name, then walks its bytes once and refuses it at the first rule it breaks.
 */
#include "core/CharacterName.h"

#include <string_view>

#include "engine/runtime/Format.h"

namespace game {

std::optional<std::string> CheckCharacterName(const std::string& typed, std::string* problem) {
  auto refuse = [&](const char* why) -> std::optional<std::string> {
    if (problem) *problem = why;
    return std::nullopt;
  };
  const std::string name = eng::fmt::Trim(typed);
  if (name.empty()) return refuse("Type a name for the character");
  size_t characters = 0;
  // Read as unsigned: with a signed char, UTF-8 bytes from 0x80 up would be negative and fail the
  // control character test below.
  for (unsigned char c : name) {
    if ((c & 0xC0) != 0x80) ++characters;  // count UTF-8 lead bytes only
    if (c < 0x20 || c == 0x7F) return refuse("A name cannot hold control characters");
    if (std::string_view("|,^][<>").find(static_cast<char>(c)) != std::string_view::npos) {
      return refuse("A name cannot hold | , ^ ] [ < or >");
    }
  }
  // "Zoë" is four bytes but counts as three.
  if (characters > kMaxCharacterNameLength) return refuse("A name has at most 24 characters");
  return name;
}

}  // namespace game
