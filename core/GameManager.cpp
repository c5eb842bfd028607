#include "core/GameManager.h"

#include "characters/CharacterSystem.h"

#include "engine/runtime/Runtime.h"
#include "engine/store/KeyValueStore.h"
#include "network/ChatLog.h"
#include "network/GameNetwork.h"
#include "network/NetworkSyncObject.h"
#include "network/PlayerManager.h"

namespace game {

namespace {
const std::string kUserNameKey = "user_name";
}

void GameManager::Awake() {
  for (GameManager* other : runtime().FindObjectsOfType<GameManager>(true)) {
    if (other != this && !other->duplicate_) {
      // Removed at the end of the frame; until then the registry finds the older one first, since
      // objects are found in creation order.
      duplicate_ = true;
      runtime().log().Info("GameManager: one already runs; the copy in \"" + gameObject().name + "\" removes itself");
      runtime().Destroy(this);
      return;
    }
  }
  gameObject().DontDestroyOnLoad();
}

void GameManager::Start() {
  if (duplicate_) return;
  UserName = runtime().store().GetString(kUserNameKey);
}

void GameManager::Update() {
  if (duplicate_ || !IsRefreshing) return;
  GameNetwork* network = Quarnel(runtime()).gameNetwork.Get();
  if (network && network->MatchListResponse && !network->MatchListResponse->empty()) IsRefreshing = false;
}

void GameManager::StartGame(const std::string& level, QuarnelGameType gametype) {
  auto& log = runtime().log();
  GameNetwork* network = Quarnel(runtime()).gameNetwork.Get();
  switch (gametype) {
    case QuarnelGameType::Connect:
      log.Info("Connect Game");
      if (network) network->JoinGame();
      break;
    case QuarnelGameType::HostOnline:
      log.Info("Host Game");
      if (network) network->HostGame(level, true);
      break;
    case QuarnelGameType::HostLan:
      log.Info("Host Game");
      if (network) network->HostGame(level, false);
      break;
    case QuarnelGameType::Single:
      log.Info("Single Player Game");
      if (network) network->HostGameSolo(level);
      break;
    default:
      log.Warning("StartGame: unknown kind of game " + std::to_string(static_cast<int>(gametype)));
      return;
  }
  if (!network) log.Warning("StartGame: no network manager in the scene");
  runtime().store().SetString(kUserNameKey, UserName);
  // Attacks are allowed from the start; a pause after a revive left over from the last game ends.
  runtime().store().SetInt(CharacterSystem::kAttackAllowedKey, 1);
}

void GameManager::RestartGame() {
  if (PlayerManager* players = FindAndKeep(runtime(), Quarnel(runtime()).playerManager)) players->Reset();
}

void GameManager::QuitGame() {
  // The enemy registry is cleared here once it is built; its registry entry stays empty until then.
  if (NetworkSyncObject* shared = Quarnel(runtime()).NetworkGameplay.Get()) {
    if (ChatLog* chat = shared->chatLog.Get()) chat->Clear();
  }
  for (auto& hook : beforeQuit_) {
    if (hook) hook();
  }
  if (PlayerManager* players = FindAndKeep(runtime(), Quarnel(runtime()).playerManager)) players->Reset();
  if (GameNetwork* network = Quarnel(runtime()).gameNetwork.Get()) network->Disconnect();
}

void GameManager::Refresh() {
  if (GameNetwork* network = Quarnel(runtime()).gameNetwork.Get()) network->FindInternetMatch();
  IsRefreshing = true;
}

void GameManager::StartLoadLevel(const std::string& level) { loadingScene = runtime().scenes().LoadSceneAsync(level); }

}  // namespace game
