#pragma once
// The texts a player supplies about itself (name, user id, team, character key) travel inside the
// shared "|", ",", "^"-separated texts and become save keys, so the host takes only short, printable
// ones without separators.
#include <string>
#include <string_view>

namespace game {

inline constexpr size_t kMaxPlayerTextBytes = 64;

// Empty when `text` may be used; otherwise why not.
std::string PlayerTextProblem(std::string_view text);

}  // namespace game
