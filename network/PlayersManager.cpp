/*
 * Keeps the player and team lists on the host and republishes them as a single text after
 * UpdatePlayerInfo, RemovePlayer and AddScore. Clients parse that text into their own lists, once
 * at start and again through the change hook. AddPlayer, AddTeam and ClearPlayers alter the lists
 * without publishing, so clients see those changes only after a call to rewritePlayersData.
 */
#include "network/PlayersManager.h"

#include "engine/runtime/Runtime.h"
#include "network/PlayerListText.h"

namespace game {

void PlayersManager::Awake() { ClearPlayers(); }

// The first state a client receives arrives without the change hook.
void PlayersManager::OnStartClient() {
  if (!isServer()) ReadData(PlayersData.Get());
}

// The pointer aims into PlayerList, so adding or removing a player can invalidate it.
PlayerData* PlayersManager::FindPlayer(int ID) {
  for (PlayerData& p : PlayerList) {
    if (p.ID == ID) return &p;
  }
  return nullptr;
}

void PlayersManager::UpdatePlayerInfo(int id, int score, int dead, const std::string& name, const std::string& team,
                                      const std::string& gameKey, bool isconnected) {
  (void)score;
  (void)gameKey;
  (void)isconnected;
  // A placeholder entry guarantees that the second look-up below finds something to overwrite.
  if (!FindPlayer(id)) AddPlayer(id);
  AddTeam(team);
  *FindPlayer(id) = PlayerData{id, 0, team, dead, name};
  rewritePlayersData();
}

void PlayersManager::AddPlayer(int id) { PlayerList.push_back(PlayerData{id, 0, "", 0, ""}); }

// Teams keep the order in which they were first seen, which the scoreboard follows.
void PlayersManager::AddTeam(const std::string& team) {
  for (const std::string& known : TeamsList) {
    if (known == team) return;
  }
  TeamsList.push_back(team);
}

void PlayersManager::RemovePlayer(int id) {
  runtime().log().Info(std::to_string(id) + " Removed");
  for (auto it = PlayerList.begin(); it != PlayerList.end(); ++it) {
    if (it->ID == id) {
      PlayerList.erase(it);
      break;
    }
  }
  rewritePlayersData();
}

void PlayersManager::AddScore(int id, int score, int dead) {
  PlayerData* p = FindPlayer(id);
  if (!p) return;
  // Both numbers are added to the running totals: 1 and 0 turn 4 kills and 2 deaths into 5 and 2.
  p->Score += score;
  p->Dead += dead;
  rewritePlayersData();
}

PlayerData PlayersManager::GetPlayerData(int ID) const {
  for (const PlayerData& p : PlayerList) {
    if (p.ID == ID) return p;
  }
  return PlayerData{};
}

void PlayersManager::ClearPlayers() {
  PlayerList.clear();
  TeamsList.clear();
}

void PlayersManager::rewritePlayersData() { PlayersData = WritePlayersText(PlayerList, TeamsList); }

void PlayersManager::ReadData(const std::string& data) {
  std::string why;
  if (!ReadPlayersText(data, PlayerList, TeamsList, &why)) {
    if (!data.empty()) runtime().log().Warning("PlayersManager: refused a player list: " + why);
  }
}

void PlayersManager::OnDataChanged(std::string data) {
  // The host's own lists are the source of the text; clients take theirs from it.
  if (isServer()) return;
  PlayersData = data;
  ReadData(data);
}

}  // namespace game
