/*
 * Checks length, encoding and characters in turn, returning the first problem found as text.
 */
#include "network/PlayerTexts.h"

#include "engine/net/Message.h"

namespace game {

std::string PlayerTextProblem(std::string_view text) {
  if (text.size() > kMaxPlayerTextBytes) return "longer than " + std::to_string(kMaxPlayerTextBytes) + " bytes";
  if (!eng::net::IsValidUtf8(text)) return "not UTF-8";
  for (char c : text) {
    // Where char is signed, the bytes of multi-byte UTF-8 characters are negative and would pass
    // for control characters.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return "a control character";
    if (std::string_view("|,^][<>").find(c) != std::string_view::npos) return std::string("the separator '") + c + "'";
  }
  return {};
}

}  // namespace game
