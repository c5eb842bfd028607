/*
 * Converts keys to and from their names by position in the shared name array, and mouse button
 * numbers to keys.
 */
#include "engine/input/Key.h"

namespace eng {

std::string_view KeyName(Key key) {
  const auto index = static_cast<size_t>(key);
  const auto& names = EnumNames<Key>::names;
  return index < names.size() ? names[index] : std::string_view("None");
}

std::optional<Key> ParseKey(std::string_view name) {
  const auto& names = EnumNames<Key>::names;
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<Key>(i);
  }
  return std::nullopt;
}

std::optional<Key> MouseButtonKey(int button) {
  if (button < 0 || button > 4) return std::nullopt;
  // Relies on Mouse0 to Mouse4 standing in sequence in VK_KEY_LIST: button 2 gives Mouse0 + 2,
  // which is Mouse2.
  return static_cast<Key>(static_cast<int>(Key::Mouse0) + button);
}

}  // namespace eng
