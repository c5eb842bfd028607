#pragma once
// Kills and deaths of the match, counted on the host into the shared player list, and the kill feed
// line every device shows for a player's death. Tab flips Toggle, which shows the scoreboard.
#include <string>

#include "characters/CharacterSeams.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class GUIKillBadgeManager;
class PlayersManager;

class ScoreManager : public eng::net::NetworkBehaviour, public ScoreBoard {
 public:
  VK_COMPONENT(ScoreManager)

  bool Toggle = false;
  eng::Ref<GUIKillBadgeManager> guiBadgeManager;

  // Host only; ids no player has are ignored.
  void UpdatePlayerScore(int id, int score, int dead);
  void AddScore(int score, int32_t id) override { UpdatePlayerScore(id, score, 0); }
  void AddDead(int dead, int32_t id) override { UpdatePlayerScore(id, 0, dead); }
  // On the device where it is called: "killer <kill type> victim", "N/A" for a name nobody has.
  void AddKillText(int32_t killer, int32_t victim, const std::string& killtype) override;

  void Update() override;

  static void Describe(auto& t) { t.Field("Toggle", &ScoreManager::Toggle); }

 private:
  PlayersManager* Players() const;
};

// The score manager of this device's game, if there is one.
ScoreManager* FindScoreManager(eng::Runtime& rt);

}  // namespace game
