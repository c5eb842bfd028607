#pragma once
// The game's network manager: the four ways of starting a game, the online match list, joining a
// chosen match (with the password window for private ones), and the host-side creation of networked
// objects for the rest of the game. A single-player game is a host with room for one connection, so
// every kind of game runs through the same multiplayer layer.
//
// Players always reach a host directly at its address and port: joining an online match only asks
// the services where its host is.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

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
  // The address an online match is listed at; empty: the one the services saw the host come from.
  std::string AdvertisedAddress;
  // The password this device presents to the host it joins (typed for a private match).
  std::string JoinPassword;

  // Host: whether a joining player's password lets it in (any, unless this device hosts a listed
  // match with a password).
  bool PasswordAdmits(const std::string& presented) const;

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

  // Host: the connection's scene is loaded. The first one also makes the shared networked object.
  void OnServerReady(int conn) override;

  // Host-side creation: each makes the object, prepares it, spawns it on every client and returns it;
  // none (with a log line) off the host, for a missing template, or when the object cannot be
  // spawned (it is then removed again, so the host never keeps a copy the clients lack).
  eng::GameObject* RequestSpawnObject(const eng::Template& prefab, const glm::vec3& position, const glm::quat& rotation);
  // The same, with `prepare` run on the new object before it is spawned (false undoes the creation).
  eng::GameObject* RequestSpawnObject(const eng::Template& prefab, const glm::vec3& position, const glm::quat& rotation,
                                      const std::function<bool(eng::GameObject&)>& prepare);
  // An item copy carrying `num` of the item (at least 1) and its tag.
  eng::GameObject* RequestSpawnItem(const eng::Template& prefab, int numtag, int num, const glm::vec3& position,
                                    const glm::quat& rotation);
  // A backpack filled from an inventory text; its template needs a BackpackFiller.
  eng::GameObject* RequestSpawnBackpack(const eng::Template& prefab, const std::string& backpackdata,
                                        const glm::vec3& position, const glm::quat& rotation);
  // The player manager makes the character; it becomes `conn`'s player object in place of the one it
  // had. `position` plays no part: the spawn point places the character.
  eng::GameObject* RequestSpawnPlayer(const glm::vec3& position, int connectid, const std::string& userid,
                                      const std::string& usename, int characterindex, const std::string& characterkey,
                                      uint8_t team, int spawnpoint, int conn);

  static void Describe(auto& t) {
    eng::net::NetworkManager::Describe(t);
    t.Field("NetworkSyncObject", &GameNetwork::NetworkSyncObject);
    t.Field("HostPassword", &GameNetwork::HostPassword);
    t.Field("HostNameFillter", &GameNetwork::HostNameFillter);
    t.Field("AdvertisedAddress", &GameNetwork::AdvertisedAddress);
    t.Method("HostGameSolo", &GameNetwork::HostGameSolo);
    t.Method("JoinGame", &GameNetwork::JoinGame);
    t.Method("GetStartMatchMaker", &GameNetwork::GetStartMatchMaker);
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
  // Asks the service to join a match; the answer arrives in OnMatchJoined.
  void JoinMatch(uint64_t networkId, const std::string& password);
  // The private-match question: OK joins `networkId` with the typed password, cancel disconnects.
  void AskPassword(uint64_t networkId);
  // Instantiate, prepare, spawn; undoes the creation when preparing or spawning fails.
  eng::GameObject* CreateAndSpawn(const char* what, const eng::Template& prefab, const glm::vec3& position,
                                  const glm::quat& rotation, const std::function<bool(eng::GameObject&)>& prepare);
  // The layer, when this device is hosting; otherwise none, with a log line naming `what`.
  eng::net::NetworkSystem* HostSystem(const char* what);

  static constexpr float kHeartbeatSeconds = 10.0f;
  std::shared_ptr<MatchMaker> matchMaker_;
  std::optional<uint64_t> hostedMatch_;  // the listed match this device hosts
  bool matchMakerActive_ = false;
  unsigned matchMakerGeneration_ = 0;
  int configuredMaxConnections_ = 4;
};

}  // namespace game
