#pragma once
// The rule for a new character's name. Names go into save records and the player list, whose texts
// use | , ^ ] [ as separators and carry no escaping, and they are shown in rich text (< >).
#include <optional>
#include <string>

namespace game {

constexpr size_t kMaxCharacterNameLength = 24;  // characters, not bytes

// The name as it will be stored (trimmed), or none with `problem` set to the text shown to the player.
std::optional<std::string> CheckCharacterName(const std::string& typed, std::string* problem);

}  // namespace game
