/*
 * Adds kills and deaths to the shared player list on the host, and turns killer and victim numbers
 * into names for the kill feed. Both go through Players(), which looks the list up on the shared
 * networked object at each call, so no score or feed line is added while that object is absent.
 */
#include "network/ScoreManager.h"

#include "core/GameManager.h"
#include "core/Quarnel.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "network/KillFeed.h"
#include "network/NetworkSyncObject.h"
#include "network/PlayersManager.h"

namespace game {

ScoreManager* FindScoreManager(eng::Runtime& rt) {
  // The component on the shared object wins over a scene-wide search.
  if (NetworkSyncObject* shared = NetworkObject(rt)) {
    if (auto* scores = shared->gameObject().GetComponent<ScoreManager>()) return scores;
  }
  return rt.FindObjectOfType<ScoreManager>();
}

PlayersManager* ScoreManager::Players() const {
  if (NetworkSyncObject* shared = NetworkObject(runtime())) return shared->gameObject().GetComponent<PlayersManager>();
  return nullptr;
}

void ScoreManager::UpdatePlayerScore(int id, int score, int dead) {
  if (!isServer()) return;
  if (PlayersManager* players = Players()) players->AddScore(id, score, dead);
}

void ScoreManager::AddKillText(int32_t killer, int32_t victim, const std::string& killtype) {
  if (!guiBadgeManager) guiBadgeManager = runtime().FindObjectOfType<GUIKillBadgeManager>();
  PlayersManager* players = Players();
  GUIKillBadgeManager* feed = guiBadgeManager.Get();
  if (!players || !feed) return;
  auto nameOf = [players](int32_t id) {
    // An unknown number yields a blank record, whose empty name becomes N/A.
    std::string name = players->GetPlayerData(id).Name;
    return name.empty() ? std::string("N/A") : name;
  };
  feed->PushKillText(nameOf(killer), nameOf(victim), killtype);
}

void ScoreManager::Update() {
  auto* input = runtime().GetModule<eng::Input>();
  // The key press counts only while a game manager can be found.
  if (input && input->GetKeyDown(eng::Key::Tab) && FindAndKeep(runtime(), Quarnel(runtime()).gameManager)) {
    Toggle = !Toggle;
  }
}

}  // namespace game
