// Any text read as the shared player list either is refused or gives players that write back to a
// text which reads again as the very same players and teams (with the empty team a written list ends in).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "network/PlayerListText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<game::PlayerData> players;
  std::vector<std::string> teams;
  if (!game::ReadPlayersText(text, players, teams)) {
    if (!players.empty() || !teams.empty()) std::abort();
    return 0;
  }
  for (const game::PlayerData& p : players) {
    if (p.Name.find_first_of("|,") != std::string::npos || p.Team.find_first_of("|,") != std::string::npos) std::abort();
  }
  std::vector<game::PlayerData> kept;
  for (const game::PlayerData& p : players)
    if (p.ID != -1) kept.push_back(p);  // never written
  std::vector<game::PlayerData> again;
  std::vector<std::string> teamsAgain;
  if (!game::ReadPlayersText(game::WritePlayersText(players, teams), again, teamsAgain)) std::abort();
  // Written, every team is followed by ",", so the empty entry after the last one joins the list.
  std::vector<std::string> expectedTeams = teams;
  bool hasEmpty = false;
  for (const std::string& t : teams) hasEmpty = hasEmpty || t.empty();
  if (!hasEmpty) expectedTeams.emplace_back();
  if (again != kept || teamsAgain != expectedTeams) std::abort();
  return 0;
}
