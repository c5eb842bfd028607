#pragma once
// The local player's side of a world scene, one per scene that can be played. On the host it makes
// the character a connection asked for, at a spawn point; on every device it finds the local
// player's character, has its record loaded and saved every SaveInterval seconds, drives the death
// screen and the respawn, and hands the view to the spectator camera while the character is dead.
//
//   manager->InstantiatePlayer(connectId, userId, name, key, presetIndex, team, -1);  // host
//   manager->FindASpawnPoint(2);  // the point whose Index is 2, else the third point found
//
// The save store, the death screen and the pointer lock are reached through network/PlayerSeams.h
// and skipped when absent.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "characters/DamageSeams.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"
#include "network/NetworkSeams.h"

namespace game {

class CharacterSystem;
class SpectreCamera;

class PlayerManager : public eng::Behaviour, public PlayerMaker, public SpawnPointSource {
 public:
  VK_COMPONENT(PlayerManager)
  // The death screen's panel in the in-game display.
  static constexpr const char* kDeathPanel = "Afterdead";
  // The scene in which nothing is saved and the death screen stays as it is.
  static constexpr int kNoSaveSceneIndex = 3;
  // Store key of the playing character's key, read by the gold and timer components.
  static constexpr const char* kPlayerKeyStoreKey = "PlayerK";
  // A joining device that has no character this long after entering the world gives up.
  static constexpr double kSpawnTimeoutSeconds = 15.0;

  eng::Ref<CharacterSystem> PlayingCharacter;
  float AutoRespawnDelay = 3.0f;
  bool AutoRespawn = false;
  bool AskForRespawn = true;
  float SaveInterval = 5.0f;
  bool SavePlayer = true;
  bool SaveToServer = false;
  std::string Name;
  eng::Ref<SpectreCamera> Spectre;
  double timeTemp = 0.0;
  bool savePlayerTemp = true;
  bool autoRespawntmp = false;
  bool askForRespawntmp = true;
  double timeAlivetmp = 0.0;
  float respawnTimer = 0.0f;

  // PlayerMaker (host): the preset's character at a spawn point with the player's identity; none for
  // an unknown preset, a preset without a template, or a template without a character system.
  eng::GameObject* InstantiatePlayer(int playerID, const std::string& userID, const std::string& userName,
                                     const std::string& characterKey, int characterIndex, uint8_t team,
                                     int spawner) override;
  // SpawnPointSource: the position of the spawn point asked for (see the header comment); the origin
  // when the scene has none.
  glm::vec3 FindASpawnPoint(int spawner) override;
  std::vector<glm::vec3> SpawnPoints() override;
  float RespawnDelaySeconds() const override { return AutoRespawnDelay; }

  // Asks for the dead playing character to come back (keeping its team, or in `team`).
  void Respawn(int spawner);
  void Respawn(uint8_t team, int spawner);
  // Back to the SavePlayer, AutoRespawn and AskForRespawn the scene started with.
  void Reset();

  // Saves the living character now (when SavePlayer and a save store allow); run when the game ends.
  void SaveBeforeQuit();

  void Start() override;
  void Update() override;
  void OnPlaying();

  static void Describe(auto& t) {
    t.Field("AutoRespawnDelay", &PlayerManager::AutoRespawnDelay);
    t.Field("AutoRespawn", &PlayerManager::AutoRespawn);
    t.Field("AskForRespawn", &PlayerManager::AskForRespawn);
    t.Field("SaveInterval", &PlayerManager::SaveInterval);
    t.Field("SavePlayer", &PlayerManager::SavePlayer);
    t.Field("SaveToServer", &PlayerManager::SaveToServer);
    t.Field("Name", &PlayerManager::Name);
    t.Field("Spectre", &PlayerManager::Spectre);
    t.Method("Reset", &PlayerManager::Reset);
  }

 private:
  void FindPlayingCharacter();
  void KeepAlive(CharacterSystem& character);
  void WhileDead();
  void PointSpectator(CharacterSystem& character);
  void SetPointerLocked(bool locked);
  void SetDeathScreen(bool open);
  double Now() const;

  // A client still without its character after the time-out: tell the player, back to the menu.
  void GiveUpWaitingForCharacter();

  // A respawn was asked for and the character has not come back yet: ask only once.
  bool respawnAsked_ = false;
  double waitingSince_ = 0.0;
  bool gaveUp_ = false;
};

}  // namespace game
