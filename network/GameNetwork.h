#pragma once
// The game's network manager: the four ways of starting a game, the online match list and joining a
// chosen match. A single-player game is a host with room for one connection, so every kind of game
// runs through the same multiplayer layer.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/NetworkManager.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"
#include "network/MatchMaker.h"

namespace game {

class GameNetwork : public eng::net::NetworkManager {
 public:
  VK_COMPONENT(GameNetwork)

  // The last match list received; none while a request is outstanding.
  std::optional<std::vector<MatchSummary>> MatchListResponse;
  // The match chosen in the list; none means "join by address".
  std::optional<MatchSummary> MatchSelected;
  eng::Template NetworkSyncObject;  // the shared networked object, created by the host
  std::string HostPassword;
  std::string HostNameFillter;

  void Awake() override;

  void HostGameSolo(const std::string& levelname);
  void HostGame(const std::string& levelname, bool online);
  void JoinGame();
  void GameSelected(const MatchSummary& match);
  void FindInternetMatch();
  // Starts or stops the matchmaking client; answers to requests made before a stop are dropped.
  void GetStartMatchMaker(bool active);
  void Disconnect();

  // True while the layer runs and this device's client has not finished loading the game's scene.
  bool IsLoadingGame() const;
  // Adds a template the host may create on clients (once).
  void AddSpawnPrefab(const eng::Template& prefab);

  // The online service behind the match calls; none leaves every online call failing with its log line.
  void SetMatchMaker(std::shared_ptr<MatchMaker> matchMaker) { matchMaker_ = std::move(matchMaker); }

  void OnServerReady(int conn) override;

  static void Describe(auto& t) {
    eng::net::NetworkManager::Describe(t);
    t.Field("NetworkSyncObject", &GameNetwork::NetworkSyncObject);
    t.Field("HostPassword", &GameNetwork::HostPassword);
    t.Field("HostNameFillter", &GameNetwork::HostNameFillter);
    t.Method("HostGameSolo", &GameNetwork::HostGameSolo);
    t.Method("JoinGame", &GameNetwork::JoinGame);
    t.Method("FindInternetMatch", &GameNetwork::FindInternetMatch);
    t.Method("Disconnect", &GameNetwork::Disconnect);
  }

 private:
  void OnMatchCreate(bool success, const std::string& extendedInfo, const MatchInfo& match);
  void OnMatchJoined(bool success, const std::string& extendedInfo, const MatchInfo& match);
  void OnMatchList(bool success, const std::string& extendedInfo,
                   const std::optional<std::vector<MatchSummary>>& matches);
  // Wraps an answer so it is dropped when the matchmaking client stopped (or this object went) meanwhile.
  template <class Answer>
  auto Guard(Answer answer);

  static constexpr float kHeartbeatSeconds = 10.0f;
  std::shared_ptr<MatchMaker> matchMaker_;
  std::optional<uint64_t> hostedMatch_;  // the listed match this device hosts
  bool matchMakerActive_ = false;
  unsigned matchMakerGeneration_ = 0;
  int configuredMaxConnections_ = 4;
};

}  // namespace game
