/*
 * Turns the player list into one line of text and back. The writer goes over the players once per
 * field, so the entry at a given place in each of the first five parts belongs to the same player.
 * The reader relies on that: it splits by "|", then by ",", checks that the lists have equal
 * length and only then builds players by position.
 */
#include "network/PlayerListText.h"

#include <charconv>

namespace game {

namespace {

// Text after the last separator is always a part of its own, even when empty: "3,5," gives "3",
// "5" and "", and an empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    if (at == std::string::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// The whole text must be a number that fits an int, so "12x", an empty text and an overflowing
// value all give 0.
int ParseIntOrZero(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end ? value : 0;
}

template <class F>
void AppendEach(std::string& out, const std::vector<PlayerData>& players, F field) {
  for (const PlayerData& p : players) {
    // The same players are skipped in every field, which keeps the lists aligned.
    if (p.ID == -1) continue;
    out += field(p);
    out += ',';
  }
}

}  // namespace

std::string WritePlayersText(const std::vector<PlayerData>& players, const std::vector<std::string>& teams) {
  std::string out;
  AppendEach(out, players, [](const PlayerData& p) { return std::to_string(p.ID); });
  out += '|';
  AppendEach(out, players, [](const PlayerData& p) { return p.Team; });
  out += '|';
  AppendEach(out, players, [](const PlayerData& p) { return std::to_string(p.Score); });
  out += '|';
  AppendEach(out, players, [](const PlayerData& p) { return std::to_string(p.Dead); });
  out += '|';
  AppendEach(out, players, [](const PlayerData& p) { return p.Name; });
  out += '|';
  for (const std::string& team : teams) out += team + ',';
  return out;
}

bool ReadPlayersText(const std::string& text, std::vector<PlayerData>& players, std::vector<std::string>& teams,
                     std::string* why) {
  players.clear();
  teams.clear();
  auto refuse = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  const std::vector<std::string> parts = Split(text, '|');
  // An empty text is refused here, since it splits into one part. A list without players still has
  // its five bars and passes.
  if (parts.size() != 6) return refuse("it has " + std::to_string(parts.size()) + " parts, not 6");
  std::vector<std::vector<std::string>> lists;
  for (size_t i = 0; i < 5; ++i) lists.push_back(Split(parts[i], ','));
  // A "," or "|" inside a name or a team would shift every later entry onto the wrong player.
  for (size_t i = 1; i < lists.size(); ++i) {
    // Ids "3," give two entries but names "Ann,Bo," give three, so that text is refused at part 5.
    if (lists[i].size() != lists[0].size()) {
      return refuse("its player lists do not line up (" + std::to_string(lists[0].size()) + " ids, " +
                    std::to_string(lists[i].size()) + " entries in part " + std::to_string(i + 1) + ")");
    }
  }
  std::vector<PlayerData> read;
  for (size_t i = 0; i < lists[0].size(); ++i) {
    // Skips the empty entry that follows the last ",".
    if (lists[0][i].empty()) continue;
    PlayerData p;
    p.ID = ParseIntOrZero(lists[0][i]);
    p.Team = lists[1][i];
    p.Score = ParseIntOrZero(lists[2][i]);
    p.Dead = ParseIntOrZero(lists[3][i]);
    p.Name = lists[4][i];
    read.push_back(std::move(p));
  }
  players = std::move(read);
  // Repeated teams are dropped and the first order is kept: "A,B,A," gives "A", "B" and the empty
  // entry.
  for (std::string& team : Split(parts[5], ',')) {
    bool known = false;
    for (const std::string& t : teams) known = known || t == team;
    if (!known) teams.push_back(std::move(team));
  }
  return true;
}

}  // namespace game
