#pragma once
// One entry of the shared player list.
#include <cstdint>
#include <string>

namespace game {

struct PlayerData {
  int ID = 0;     // connection number; -1 is never written to the shared text
  int Score = 0;  // kills
  std::string Team;
  int Dead = 0;   // deaths
  std::string Name;

  bool operator==(const PlayerData&) const = default;
};

}  // namespace game
