#include "network/GameNetwork.h"

#include <algorithm>

#include "core/Quarnel.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkSystem.h"
#include "engine/runtime/Runtime.h"
#include "engine/services/PasswordHash.h"
#include "engine/services/ServicesClient.h"
#include "items/ItemData.h"
#include "network/NetworkSeams.h"
#include "network/NetworkSyncObject.h"
#include "network/Popup.h"
#include "network/PopUpPassword.h"
#include "network/ServicesMatchMaker.h"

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
        return me ? std::make_pair(me->AdvertisedAddress, me->networkPort) : std::make_pair(std::string(), 0);
      });
    }
  }
  // A single-player game lowers the connection limit for itself; hosting again restores the set one.
  configuredMaxConnections_ = maxConnections;
  // Host and clients register the same list, so the shared object can be sent to every client.
  AddSpawnPrefab(NetworkSyncObject);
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
  // A game alone takes no one's port and is reached by no one: any free port on loopback.
  const std::string address = hostAddress;
  const int port = networkPort;
  hostAddress = "127.0.0.1";
  networkPort = 0;
  StartHost();
  hostAddress = address;
  networkPort = port;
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
    log.Info("Need password");
    // Without a password window in the scene nothing more happens, as when the player never answers.
    AskPassword(MatchSelected->networkId);
    log.Info("Connecting to matchMaker");
    return;
  }
  JoinMatch(MatchSelected->networkId, "");
  log.Info("Connecting to matchMaker");
}

void GameNetwork::AskPassword(uint64_t networkId) {
  Popup* popup = runtime().FindObjectOfType<Popup>();
  if (!popup) return;
  eng::Ref<GameNetwork> self(this);
  eng::Ref<Popup> window(popup);
  // The match is the one chosen when the question was asked, whatever is selected by the time OK comes.
  auto ok = [self, window, networkId] {
    GameNetwork* me = self.Get();
    Popup* p = window.Get();
    if (!me || !p) return;
    p->HidePopupPassword();
    PopUpPassword* field = p->PopupPasswordObject.Get();
    me->JoinMatch(networkId, field ? field->Password : std::string());
  };
  auto cancel = [self, window] {
    if (GameNetwork* me = self.Get()) {
      me->Disconnect();
      me->MatchSelected.reset();
    }
    if (Popup* p = window.Get()) p->HidePopupPassword();
  };
  popup->AskingPassword("need password ", ok, cancel);
}

bool GameNetwork::PasswordAdmits(const std::string& presented) const {
  // Only a listed match has a password; a game joined by address is open to whoever knows it.
  if (HostPassword.empty() || !hostedMatch_) return true;
  // Compared in full whatever the first difference, so timing tells nothing of the password.
  const auto a = eng::services::Sha256(presented);
  const auto b = eng::services::Sha256(HostPassword);
  return eng::services::ConstantTimeEqual(a, b);
}

void GameNetwork::JoinMatch(uint64_t networkId, const std::string& password) {
  // The host checks it again itself: an address learned once is no way into a private match.
  JoinPassword = password;
  if (!matchMaker_) {
    runtime().log().Error("Couldn't connect to match maker");
    return;
  }
  GetStartMatchMaker(true);
  matchMaker_->JoinMatch(networkId, password, Guard(&GameNetwork::OnMatchJoined));
}

void GameNetwork::OnMatchJoined(bool success, const std::string& extendedInfo, const MatchInfo& match) {
  runtime().log().Info("Connecting success " + BoolText(success) + " " + extendedInfo + " " + MatchText(match));
  if (!success) {
    // A wrong password ends here too. OK only closes the message; its close button also disconnects.
    if (Popup* popup = runtime().FindObjectOfType<Popup>()) {
      eng::Ref<GameNetwork> self(this);
      popup->Asking("Connecting failed", nullptr, [self] {
        if (GameNetwork* me = self.Get()) me->Disconnect();
      });
    }
    return;
  }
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
  // An answer still on its way (a match created or joined) must not start a game after this.
  ++matchMakerGeneration_;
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
  // A world scene that brings its own templates (the character presets) loads after the layer
  // started; the list alone is read only at start, so tell the running layer as well.
  eng::net::NetworkSystem* net = system();
  if (net && net->active()) net->RegisterSpawnable(prefab);
}

void GameNetwork::OnServerReady(int conn) {
  eng::net::NetworkSystem* net = system();
  if (net && net->isServer()) {
    runtime().log().Info("Server is Initialized!");
    if (NetworkSyncObject && !NetworkObject<game::NetworkSyncObject>(runtime())) {
      RequestSpawnObject(NetworkSyncObject, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
    }
  }
  NetworkManager::OnServerReady(conn);
}

eng::net::NetworkSystem* GameNetwork::HostSystem(const char* what) {
  eng::net::NetworkSystem* net = system();
  if (net && net->isServer()) return net;
  runtime().log().Warning(std::string(what) + ": only the host creates networked objects");
  return nullptr;
}

eng::GameObject* GameNetwork::CreateAndSpawn(const char* what, const eng::Template& prefab, const glm::vec3& position,
                                             const glm::quat& rotation,
                                             const std::function<bool(eng::GameObject&)>& prepare) {
  eng::net::NetworkSystem* net = HostSystem(what);
  if (!net) return nullptr;
  if (!prefab) {
    runtime().log().Warning(std::string(what) + ": no template");
    return nullptr;
  }
  eng::GameObject* obj = runtime().Instantiate(prefab, position, rotation);
  if (!obj) return nullptr;
  if (prepare && !prepare(*obj)) {
    runtime().Destroy(obj);
    return nullptr;
  }
  net->Spawn(*obj);
  auto* identity = obj->GetComponent<eng::net::NetworkIdentity>();
  if (!identity || !identity->spawned()) {
    // The layer said why; a copy only the host has would never match what the players see.
    runtime().log().Warning(std::string(what) + ": \"" + prefab.name + "\" could not be spawned and was removed");
    runtime().Destroy(obj);
    return nullptr;
  }
  return obj;
}

eng::GameObject* GameNetwork::RequestSpawnObject(const eng::Template& prefab, const glm::vec3& position,
                                                 const glm::quat& rotation) {
  return CreateAndSpawn("RequestSpawnObject", prefab, position, rotation, nullptr);
}

eng::GameObject* GameNetwork::RequestSpawnObject(const eng::Template& prefab, const glm::vec3& position,
                                                 const glm::quat& rotation,
                                                 const std::function<bool(eng::GameObject&)>& prepare) {
  return CreateAndSpawn("RequestSpawnObject", prefab, position, rotation, prepare);
}

eng::GameObject* GameNetwork::RequestSpawnItem(const eng::Template& prefab, int numtag, int num,
                                               const glm::vec3& position, const glm::quat& rotation) {
  // A copy worth nothing or less than nothing would take items away from whoever picks it up.
  if (num < 1) {
    runtime().log().Warning("RequestSpawnItem: refused a drop of " + std::to_string(num) + " \"" + prefab.name + "\"");
    return nullptr;
  }
  return CreateAndSpawn("RequestSpawnItem", prefab, position, rotation, [&](eng::GameObject& obj) {
    auto* item = obj.GetComponent<ItemData>();
    if (!item) {
      runtime().log().Warning("RequestSpawnItem: \"" + prefab.name + "\" is not an item");
      return false;
    }
    item->SetupDrop(numtag, num);
    return true;
  });
}

eng::GameObject* GameNetwork::RequestSpawnBackpack(const eng::Template& prefab, const std::string& backpackdata,
                                                   const glm::vec3& position, const glm::quat& rotation) {
  return CreateAndSpawn("RequestSpawnBackpack", prefab, position, rotation, [&](eng::GameObject& obj) {
    auto* backpack = obj.GetComponent<BackpackFiller>();
    if (!backpack) {
      // An empty bag on the ground would look like the dead player's things were there and gone.
      runtime().log().Warning("RequestSpawnBackpack: \"" + prefab.name + "\" cannot hold a backpack's contents");
      return false;
    }
    backpack->SetDropItem(backpackdata);
    return true;
  });
}

eng::GameObject* GameNetwork::RequestSpawnPlayer(const glm::vec3& position, int connectid, const std::string& userid,
                                                 const std::string& usename, int characterindex,
                                                 const std::string& characterkey, uint8_t team, int spawnpoint,
                                                 int conn) {
  eng::net::NetworkSystem* net = HostSystem("RequestSpawnPlayer");
  if (!net) return nullptr;
  PlayerMaker* maker = runtime().FindObjectOfType<PlayerMaker>();
  if (!maker) {
    runtime().log().Warning("RequestSpawnPlayer: no player manager in the scene");
    return nullptr;
  }
  eng::GameObject* player =
      maker->InstantiatePlayer(connectid, userid, usename, characterkey, characterindex, team, spawnpoint);
  if (!player) {
    runtime().log().Warning("RequestSpawnPlayer: no character could be made for connection " + std::to_string(conn) +
                            " (preset " + std::to_string(characterindex) + ")");
    return nullptr;
  }
  if (auto* body = player->GetComponent<NetIdHolder>()) body->SetNetID(connectid);
  if (!net->ReplacePlayerForConnection(conn, *player)) {
    // The connection left while its character was made, or the character is not networked.
    runtime().Destroy(player);
    return nullptr;
  }
  runtime().log().Info("Spawn player " + std::to_string(connectid) + " info " + std::to_string(characterindex) +
                       " key " + characterkey);
  return player;
}

}  // namespace game
