#include "network/GameNetwork.h"

#include <algorithm>

#include "engine/net/NetworkSystem.h"
#include "engine/services/ServicesClient.h"
#include "network/ServicesMatchMaker.h"
#include "engine/runtime/Runtime.h"

namespace game {

namespace {

std::string BoolText(bool v) { return v ? "True" : "False"; }

std::string MatchText(const MatchInfo& m) {
  return std::to_string(m.networkId) + " " + m.address + ":" + std::to_string(m.port);
}

}  // namespace

void GameNetwork::Awake() {
  NetworkManager::Awake();
  // The device's online services answer the match calls unless a test put its own service in.
  if (!matchMaker_) {
    if (auto* services = runtime().GetModule<eng::services::ServicesClient>()) {
      matchMaker_ = std::make_shared<ServicesMatchMaker>(*services, [self = eng::Ref<GameNetwork>(this)] {
        GameNetwork* me = self.Get();
        return me ? std::make_pair(me->networkAddress, me->networkPort) : std::make_pair(std::string(), 0);
      });
    }
  }
  // A single-player game lowers the connection limit for itself; hosting again restores the set one.
  configuredMaxConnections_ = maxConnections;
}

template <class Answer>
auto GameNetwork::Guard(Answer answer) {
  return [self = eng::Ref<GameNetwork>(this), generation = matchMakerGeneration_, answer](auto&&... args) {
    GameNetwork* me = self.Get();
    if (!me || !me->matchMakerActive_ || me->matchMakerGeneration_ != generation) return;
    (me->*answer)(args...);
  };
}

void GameNetwork::HostGameSolo(const std::string& levelname) {
  onlineScene = levelname;
  MatchSelected.reset();
  maxConnections = 1;
  StartHost();
}

void GameNetwork::HostGame(const std::string& levelname, bool online) {
  onlineScene = levelname;
  MatchSelected.reset();
  maxConnections = configuredMaxConnections_;
  runtime().log().Info("Host game Max" + std::to_string(maxConnections));
  if (!online) {
    StartHost();
    return;
  }
  if (!matchMaker_) {
    runtime().log().Error("Create match failed: no matchmaking service");
    return;
  }
  GetStartMatchMaker(true);
  matchMaker_->CreateMatch(matchName, maxConnections, true, HostPassword, Guard(&GameNetwork::OnMatchCreate));
}

void GameNetwork::OnMatchCreate(bool success, const std::string& extendedInfo, const MatchInfo& match) {
  if (!success) {
    runtime().log().Error("Create match failed: " + extendedInfo);
    return;
  }
  runtime().log().Info("Create match succeeded " + std::to_string(match.networkId) + " port:" +
                       std::to_string(match.port) + " domain:" + std::to_string(match.domain));
  runtime().CancelInvokes(*this);
  if (!StartHost()) {
    // A listing whose host is not there would send every player who picks it nowhere.
    if (matchMaker_) matchMaker_->DropMatch(match.networkId);
    return;
  }
  hostedMatch_ = match.networkId;
  // The service lists a match only while its host keeps refreshing it.
  runtime().InvokeRepeating(*this, [this] {
    if (!matchMaker_) return;
    eng::net::NetworkSystem* net = system();
    matchMaker_->KeepAlive(net ? static_cast<int>(net->Connections().size()) : 1);
  }, kHeartbeatSeconds, kHeartbeatSeconds);
}

void GameNetwork::JoinGame() {
  auto& log = runtime().log();
  if (!MatchSelected) {
    StartClient();
    log.Info("Connecting to IP : " + networkAddress);
    return;
  }
  if (MatchSelected->isPrivate) {
    // The password window is part of the match-list screens; without one in the scene nothing more
    // happens, as when the player never answers it.
    log.Info("Need password");
    log.Info("Connecting to matchMaker");
    return;
  }
  if (!matchMaker_) {
    log.Error("Couldn't connect to match maker");
    return;
  }
  GetStartMatchMaker(true);
  matchMaker_->JoinMatch(MatchSelected->networkId, "", Guard(&GameNetwork::OnMatchJoined));
  log.Info("Connecting to matchMaker");
}

void GameNetwork::OnMatchJoined(bool success, const std::string& extendedInfo, const MatchInfo& match) {
  runtime().log().Info("Connecting success " + BoolText(success) + " " + extendedInfo + " " + MatchText(match));
  if (!success) return;  // the failure pop-up belongs to the match-list screens
  if (!match.address.empty()) networkAddress = match.address;
  if (match.port > 0) networkPort = match.port;
  StartClient();
  runtime().log().Info("Connected!");
}

void GameNetwork::GameSelected(const MatchSummary& match) {
  runtime().log().Info("Select Game");
  MatchSelected = match;
  if (match.isPrivate) runtime().log().Info("Is private ");
}

void GameNetwork::FindInternetMatch() {
  MatchListResponse.reset();
  GetStartMatchMaker(true);
  if (!matchMaker_) {
    OnMatchList(false, "no matchmaking service", std::nullopt);
    return;
  }
  matchMaker_->ListMatches(0, 50, HostNameFillter, true, Guard(&GameNetwork::OnMatchList));
}

void GameNetwork::OnMatchList(bool success, const std::string& extendedInfo,
                              const std::optional<std::vector<MatchSummary>>& matches) {
  auto& log = runtime().log();
  MatchListResponse = matches;
  if (!success || !matches) {
    log.Error("Couldn't connect to match maker");
    return;
  }
  if (matches->empty()) {
    log.Info("No matches in requested room!");
    return;
  }
  log.Info("Server lists ");
  for (const MatchSummary& m : *matches) {
    log.Info("Game " + m.name + " " + std::to_string(m.currentSize) + "/" + std::to_string(m.maxSize) +
             " (Private)" + BoolText(m.isPrivate));
  }
}

void GameNetwork::GetStartMatchMaker(bool active) {
  if (active == matchMakerActive_) return;
  matchMakerActive_ = active;
  ++matchMakerGeneration_;
}

void GameNetwork::Disconnect() {
  MatchSelected.reset();
  if (hostedMatch_ && matchMaker_) matchMaker_->DropMatch(*hostedMatch_);
  hostedMatch_.reset();
  runtime().CancelInvokes(*this);
  StopHost();
}

bool GameNetwork::IsLoadingGame() const {
  auto* net = runtime().GetModule<eng::net::NetworkSystem>();
  return net && net->active() && net->clientLoadingScene();
}

void GameNetwork::AddSpawnPrefab(const eng::Template& prefab) {
  if (!prefab) return;
  if (std::find(spawnPrefabs.begin(), spawnPrefabs.end(), prefab) == spawnPrefabs.end()) spawnPrefabs.push_back(prefab);
}

void GameNetwork::OnServerReady(int conn) {
  auto* net = runtime().GetModule<eng::net::NetworkSystem>();
  if (net && net->isServer()) {
    runtime().log().Info("Server is Initialized!");
    // The shared networked object (player list, scores, chat) is created here once it is built.
  }
  NetworkManager::OnServerReady(conn);
}

}  // namespace game
