#pragma once
// The shared player text: six "|"-separated parts (ids, teams, kills, deaths, names, team list),
// each entry followed by ",". "3,5,|A,B,|2,0,|1,4,|Ann,Bo,|A,B," is players 3 (team A, 2 kills,
// 1 death, Ann) and 5 (team B, 0 kills, 4 deaths, Bo) with the teams A and B.
#include <string>
#include <vector>

#include "network/PlayerData.h"

namespace game {

// Players whose ID is -1 are left out.
std::string WritePlayersText(const std::vector<PlayerData>& players, const std::vector<std::string>& teams);

// Reads a text written by WritePlayersText. The team list keeps the empty entry after its last
// ",". Anything else - not six parts, or player lists that do not line up - is refused: false with
// `why` filled and both lists left empty. A number that does not parse reads as 0.
bool ReadPlayersText(const std::string& text, std::vector<PlayerData>& players, std::vector<std::string>& teams,
                     std::string* why = nullptr);

}  // namespace game
