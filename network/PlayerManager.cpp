/*
 * Makes player bodies for the host and looks after the local player's own body on each device.
 * Every frame OnPlaying looks for the local body if there is none, saves it at intervals while it
 * lives, and runs the respawn countdown or death screen once it is dead. PlayingCharacter links
 * these steps; timeAlivetmp and respawnAsked_ are renewed while the body lives and read while it
 * is dead. A client that waits too long for its body leaves the match.
 */
#include "network/PlayerManager.h"

#include <cmath>

#include "characters/CharacterSystem.h"
#include "core/CharacterManager.h"
#include "core/GameManager.h"
#include "core/Quarnel.h"
#include "engine/net/NetworkSystem.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Scenes.h"
#include "engine/store/KeyValueStore.h"
#include "network/GameNetwork.h"
#include "network/PlayerSeams.h"
#include "network/PlayerSpawner.h"
#include "network/Popup.h"
#include "network/SpectreCamera.h"
#include "persistence/PlayerSave.h"

namespace game {

double PlayerManager::Now() const { return runtime().time().time; }

void PlayerManager::Start() {
  waitingSince_ = Now();
  // Keeps the three settings as they were at start, so that Reset can undo changes made during
  // play. Reset therefore has to come after Start.
  savePlayerTemp = SavePlayer;
  autoRespawntmp = AutoRespawn;
  askForRespawntmp = AskForRespawn;
  // Leaving the game saves the living character first, so nothing picked up since the last periodic
  // save is lost. The game manager outlives this scene, so the hook holds a weak reference.
  if (GameManager* game = FindAndKeep(runtime(), Quarnel(runtime()).gameManager)) {
    game->AddBeforeQuit([self = eng::Ref<PlayerManager>(this)] {
      if (PlayerManager* me = self.Get()) me->SaveBeforeQuit();
    });
  }
}

void PlayerManager::SaveBeforeQuit() {
  CharacterSystem* character = PlayingCharacter.Get();
  // A dead character is not saved, so its last save from when it was alive stays in place.
  if (!SavePlayer || !character || !character->IsAlive || !FindAndKeep(runtime(), Quarnel(runtime()).playerSave)) return;
  if (auto* keeper = character->gameObject().GetComponent<CharacterRecordKeeper>()) {
    keeper->SaveCharacterData(SaveToServer);
  }
}

void PlayerManager::Reset() {
  SavePlayer = savePlayerTemp;
  AutoRespawn = autoRespawntmp;
  AskForRespawn = askForRespawntmp;
}

// ---- the host's side ------------------------------------------------------------------------------

eng::GameObject* PlayerManager::InstantiatePlayer(int playerID, const std::string& userID, const std::string& userName,
                                                  const std::string& characterKey, int characterIndex, uint8_t team,
                                                  int spawner) {
  CharacterManager* characters = FindAndKeep(runtime(), Quarnel(runtime()).characterManager);
  if (!characters) return nullptr;
  // An index outside the preset list, or a preset without a prefab, gives null instead of a read
  // past the end of the list.
  if (characterIndex < 0 || characterIndex >= static_cast<int>(characters->CharacterPresets.size())) return nullptr;
  const eng::Template& prefab = characters->CharacterPresets[static_cast<size_t>(characterIndex)].CharacterPrefab;
  if (!prefab) return nullptr;
  runtime().log().Info("AQUI");
  // The quaternion is given w first, so this is no rotation: the body takes the spawn point's
  // position but not its facing.
  eng::GameObject* player = runtime().Instantiate(prefab, FindASpawnPoint(spawner), glm::quat(1, 0, 0, 0));
  if (!player) return nullptr;
  auto* character = player->GetComponent<CharacterSystem>();
  if (!character) {
    // Nothing to give the identity to: a body nobody could play.
    runtime().log().Warning("InstantiatePlayer: preset " + std::to_string(characterIndex) +
                            " has no character system");
    runtime().DestroyImmediate(player);
    return nullptr;
  }
  character->NetID = playerID;
  character->Team = team;
  character->CharacterKey = characterKey;
  character->UserName = userName;
  character->UserID = userID;
  // "PlayerK" and the pointer lock belong to the device that plays the character: it sets them when
  // it finds its own (the host's store and pointer are not the joining player's).
  return player;
}

// A negative or too large number is first replaced by a random pick, and only then compared with
// each point's Index. Index values therefore matter only from 0 to one below the number of points.
// With no points at all the result is the origin.
glm::vec3 PlayerManager::FindASpawnPoint(int spawner) {
  const std::vector<PlayerSpawner*> points = runtime().FindObjectsOfType<PlayerSpawner>();
  const int count = static_cast<int>(points.size());
  if (spawner < 0 || spawner >= count) spawner = count > 0 ? runtime().random().Range(0, count) : 0;
  glm::vec3 position = spawner < count ? points[static_cast<size_t>(spawner)]->transform().position() : glm::vec3(0.0f);
  // A point numbered for this request wins over the one that merely comes at that place.
  for (PlayerSpawner* point : points) {
    if (point->Index == spawner) return point->transform().position();
  }
  return position;
}

std::vector<glm::vec3> PlayerManager::SpawnPoints() {
  std::vector<glm::vec3> places;
  for (PlayerSpawner* point : runtime().FindObjectsOfType<PlayerSpawner>()) places.push_back(point->transform().position());
  if (places.empty()) places.push_back(glm::vec3(0.0f));  // FindASpawnPoint's origin
  return places;
}

// ---- the local player -----------------------------------------------------------------------------

void PlayerManager::Respawn(int spawner) {
  CharacterSystem* character = PlayingCharacter.Get();
  // A living character is left alone, so a repeated or late request does nothing.
  if (character && !character->IsAlive) character->ReSpawn(spawner);
}

void PlayerManager::Respawn(uint8_t team, int spawner) {
  CharacterSystem* character = PlayingCharacter.Get();
  if (character && !character->IsAlive) character->ReSpawn(team, spawner);
}

void PlayerManager::Update() { OnPlaying(); }

void PlayerManager::OnPlaying() {
  // The search runs in each frame without a body. The timeout counts from Start, and the search
  // gets its chance first, so a body that arrives in the last frame still counts.
  if (!PlayingCharacter) {
    FindPlayingCharacter();
    if (!PlayingCharacter && Now() - waitingSince_ > kSpawnTimeoutSeconds) GiveUpWaitingForCharacter();
  } else if (PlayingCharacter->IsAlive) {
    KeepAlive(*PlayingCharacter);
  }
  // A separate test rather than another else, so a body that is already dead when found is handled
  // in the same frame.
  if (PlayingCharacter && !PlayingCharacter->IsAlive) WhileDead();
  if (!Spectre) {
    Spectre = runtime().FindObjectOfType<SpectreCamera>(true);
  } else if (CharacterSystem* character = PlayingCharacter.Get()) {
    PointSpectator(*character);
  }
}

void PlayerManager::GiveUpWaitingForCharacter() {
  auto* net = runtime().GetModule<eng::net::NetworkSystem>();
  // Only a plain client that is connected and ready gives up; a server makes the bodies itself.
  // gaveUp_ keeps the popup and the disconnect from repeating every frame.
  if (gaveUp_ || !net || !net->active() || net->isServer() || !net->clientReady()) return;
  gaveUp_ = true;
  runtime().log().Warning("PlayerManager: the host made no character for this player; leaving");
  GameNetwork* network = FindAndKeep(runtime(), Quarnel(runtime()).gameNetwork);
  if (Popup* popup = runtime().FindObjectOfType<Popup>(true)) popup->Asking("The host could not make your character", nullptr, nullptr);
  // Leaving returns to the menu (the network manager's offline scene).
  if (network) network->Disconnect();
}

void PlayerManager::FindPlayingCharacter() {
  for (CharacterSystem* character : runtime().FindObjectsOfType<CharacterSystem>()) {
    if (!character->IsMine) continue;
    PlayingCharacter = character;
    runtime().store().SetString(kPlayerKeyStoreKey, character->CharacterKey.Get());
    SetPointerLocked(true);
    if (auto* keeper = character->gameObject().GetComponent<CharacterRecordKeeper>()) {
      // The record is asked for here, at least a frame before KeepAlive can save for the first
      // time, so that the fresh body's values are not written over it beforehand.
      keeper->LoadCharacterData(SaveToServer);
    }
  }
  // Starts the respawn countdown afresh, in case the body is already dead when found.
  if (PlayingCharacter) timeAlivetmp = Now();
}

void PlayerManager::KeepAlive(CharacterSystem& character) {
  // The respawn countdown runs from the last moment the character was seen alive, with or without
  // a save store, so an automatic respawn always waits its delay.
  timeAlivetmp = Now();
  // Being seen alive again ends the last request, so the next death can ask once more.
  respawnAsked_ = false;
  if (!FindAndKeep(runtime(), Quarnel(runtime()).playerSave)) return;
  if (runtime().scenes().ActiveScene().buildIndex == kNoSaveSceneIndex) return;
  // The timer moves on even while SavePlayer is off. With SaveInterval 5 and a save at 20.0, the
  // next one comes in the first frame at or after 25.0.
  if (Now() - timeTemp >= SaveInterval) {
    timeTemp = Now();
    if (SavePlayer) {
      if (auto* keeper = character.gameObject().GetComponent<CharacterRecordKeeper>()) {
        keeper->SaveCharacterData(SaveToServer);
      }
    }
  }
  SetDeathScreen(false);
}

void PlayerManager::WhileDead() {
  if (AutoRespawn) {
    // Last seen alive at 40.0 with a delay of 5, the body is due at 45.0: at 43.0 respawnTimer
    // shows 2, and the request goes out in the first frame after 45.0. The timer stops at 0 while
    // the answer is awaited.
    const double due = timeAlivetmp + AutoRespawnDelay;
    respawnTimer = static_cast<float>(std::max(0.0, due - Now()));
    if (due < Now() && !respawnAsked_) {
      // The body stays dead until the host's answer comes back; one request is enough.
      respawnAsked_ = true;
      Respawn(-1);
      SetDeathScreen(false);
      runtime().log().Info("Chaacter respawned (" + std::to_string(runtime().time().timeSinceLevelLoad()) + ")");
    }
  }
  // Once an automatic respawn has been asked for, this stays out of the way; otherwise it would
  // reopen the death screen that was just closed.
  if (AskForRespawn && !respawnAsked_) {
    SetPointerLocked(false);
    SetDeathScreen(true);
  }
}

void PlayerManager::PointSpectator(CharacterSystem& character) {
  if (character.IsAlive) {
    Spectre->Active(false);
    // The target is passed on only while the character lives, so at death the camera was last
    // pointed at where the body was last seen alive.
    Spectre->LookingAt(character.transform().position());
    character.spectreThis = true;
  } else {
    Spectre->Active(true);
  }
}

void PlayerManager::SetPointerLocked(bool locked) {
  if (auto* lock = runtime().FindObjectOfType<PointerLock>(true)) lock->SetPointerLocked(locked);
}

void PlayerManager::SetDeathScreen(bool open) {
  PanelSwitch* panels = nullptr;
  for (PanelSwitch* set : runtime().FindObjectsOfType<PanelSwitch>(true)) {
    // The first panel set that has the death panel is used; if none has it, nothing happens.
    if (set->HasPanel(kDeathPanel)) {
      panels = set;
      break;
    }
  }
  // Callers ask every frame, so the panel is touched only when its state has to change.
  if (!panels || panels->IsPanelOpen(kDeathPanel) == open) return;
  if (open) {
    panels->OpenPanel(kDeathPanel);
  } else {
    panels->ClosePanel(kDeathPanel);
  }
}

}  // namespace game
