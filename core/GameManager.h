#pragma once
// The game manager: the local player's identity, and the start and end of every game.
//
// One per device for the whole run: it survives scene loads, and a second one (the menu scene loaded
// again as the scene shown after a game) removes itself so the first keeps its identity and state.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Quarnel.h"
#include "engine/scene/Component.h"
#include "engine/scene/Scenes.h"
#include "engine/scene/Types.h"

namespace game {

class GameManager : public eng::Behaviour {
 public:
  VK_COMPONENT(GameManager)

  std::string UserName;       // display name of the local player, also the chosen character's name
  std::string Team;           // team text sent to the host when joining
  std::string UserID;         // device identity, kept by the save store
  std::string CharacterKey;   // key of the chosen character record
  int PlayerNetID = -1;       // connection number of the local player
  bool IsRefreshing = false;  // a match-list request is outstanding
  std::shared_ptr<eng::SceneLoad> loadingScene;

  void Awake() override;
  void Start() override;
  void Update() override;

  // Hands the kind of game to the network manager, then remembers the name under "user_name".
  void StartGame(const std::string& level, QuarnelGameType gametype);
  void RestartGame();
  // Clears the shared state of the game, runs the before-quit hooks, then disconnects.
  void QuitGame();
  void Refresh();
  void StartLoadLevel(const std::string& level);

  // Run by QuitGame before it disconnects, in the order added: the player manager saves the living
  // character here, so what was picked up since the last periodic save is not lost.
  void AddBeforeQuit(std::function<void()> hook) { beforeQuit_.push_back(std::move(hook)); }

  bool IsDuplicate() const { return duplicate_; }

  static void Describe(auto& t) {
    t.Field("UserName", &GameManager::UserName);
    t.Field("Team", &GameManager::Team);
    t.Method("RestartGame", &GameManager::RestartGame);
    t.Method("QuitGame", &GameManager::QuitGame);
    t.Method("Refresh", &GameManager::Refresh);
    t.Method("StartLoadLevel", &GameManager::StartLoadLevel);
  }

 private:
  std::vector<std::function<void()>> beforeQuit_;
  bool duplicate_ = false;
};

}  // namespace game
