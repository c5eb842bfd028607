#pragma once
// The list of players in the game - connection number, name, team, kills and deaths - kept on the
// host and shared with every client as one synchronised text. It sits on the shared networked object;
// clients rebuild their lists from each text they receive.
#include <string>
#include <vector>

#include "characters/DamageSeams.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncVar.h"
#include "engine/scene/Types.h"
#include "network/PlayerData.h"
#include "network/PlayerSeams.h"

namespace game {

class PlayersManager : public eng::net::NetworkBehaviour, public PlayerInfoBoard, public PlayerRoster {
 public:
  VK_COMPONENT(PlayersManager)

  float VersionCheckDelay = 5.0f;
  eng::net::SyncVar<std::string> PlayersData{std::string()};
  std::vector<std::string> TeamsList;
  std::vector<PlayerData> PlayerList;

  // Host. A player seen again under the same number keeps its entry with its kills back to 0.
  void UpdatePlayerInfo(int id, int score, int dead, const std::string& name, const std::string& team,
                        const std::string& gameKey, bool isconnected);
  void UpdatePlayerInfo(int id, int dead, const std::string& username, const std::string& team,
                        const std::string& gamekey) override {
    UpdatePlayerInfo(id, 0, dead, username, team, gamekey, true);
  }
  void AddPlayer(int id);
  void AddTeam(const std::string& team);
  void RemovePlayer(int id) override;
  // Nothing when no player has this id.
  void AddScore(int id, int score, int dead);
  // The first player with this id, or an all-zero record.
  PlayerData GetPlayerData(int ID) const;
  PlayerData* FindPlayer(int ID);
  void ClearPlayers();
  void rewritePlayersData();

  // Rebuilds both lists from a shared text; a refused text leaves them empty (logged).
  void ReadData(const std::string& data);
  void OnDataChanged(std::string data);

  void Awake() override;
  void OnStartClient() override;

  static void Describe(auto& t) {
    t.Field("VersionCheckDelay", &PlayersManager::VersionCheckDelay);
    eng::net::Sync(t, "PlayersData", &PlayersManager::PlayersData, 1u, &PlayersManager::OnDataChanged);
  }
};

}  // namespace game
