/*
 * Turns presses in the main menu into a kind of game and a world, then asks the game manager to
 * start them. The start, host and connect handlers set StartType and open the character list.
 * EnterWorld and EnterNew lead into the routines Tempo and Tempo2, which wait, ask for an
 * advertisement and end in StartGame. SceneStart carries the chosen world: Start restores it from
 * the store, LevelSelected changes it, and Tempo2 checks it again. Managers come from the device's
 * registry as weak references, so handlers test them before use.
 */
#include "core/MainMenuManager.h"

#include "core/CharacterCreatorCanvas.h"
#include "core/CharacterManager.h"
#include "core/GameManager.h"
#include "core/InterstitialAd.h"
#include "core/LevelManager.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Scenes.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Text.h"
#include "network/GameNetwork.h"
#include "persistence/PlayerSave.h"

namespace game {

void RecordedInterstitial::Awake() { gameObject().DontDestroyOnLoad(); }

// Displays nothing itself: a request is counted in Shown and written to the log.
void RecordedInterstitial::ShowAd(bool rewarded) {
  ++Shown;
  runtime().log().Info(std::string("interstitial advertisement asked for") + (rewarded ? " (rewarded)" : ""));
}

namespace {

// The body's health and speed ratings come from the skin bought last; a device that never bought one
// plays with the first skin's, or its characters would enter the world with no hit points.
void EnsureStarterRatings(eng::KeyValueStore& store) {
  // Each key is tested on its own, so a rating already stored survives when the other one is
  // missing.
  if (!store.HasKey("Vida")) store.SetInt("Vida", 100);
  if (!store.HasKey("Velocidade")) store.SetFloat("Velocidade", 2.0f);
}

}  // namespace

void MainMenuManager::Start() {
  EnsureStarterRatings(runtime().store());
  if (SourceAudio) SourceAudio->Pitch = 1.0f;
  // Describe does not list this field, so it is filled here by object name; Tempo skips the
  // advertisement when it is empty.
  anuncio = runtime().Find("ADInit");
  if (auto* input = runtime().GetModule<eng::Input>()) input->SetPointerLocked(false);
  if (!characterCreator) characterCreator = runtime().FindObjectOfType<CharacterCreatorCanvas>(true);
  const std::string stored = runtime().store().GetString(kStartSceneKey);
  // An empty name leaves SceneStart as it was, either the scene's value or the default.
  if (!stored.empty()) {
    if (IsKnownWorld(stored)) {
      SceneStart = stored;
    } else {
      runtime().log().Warning("StartScene \"" + stored + "\" names no known world; playing " + kDefaultWorld);
      // The store keeps the unknown name, so the warning comes again at the next Start unless a
      // world is selected.
      SceneStart = kDefaultWorld;
    }
  }
}

void MainMenuManager::Update() {
  GameManager* gm = Quarnel(runtime()).gameManager.Get();
  if (CharacterName && gm) CharacterName->text = gm->UserName;
}

// The name must be in the build and, when there is a world list with entries, in that list too. A
// scene that is built but not listed, such as a menu, is therefore refused once the list has
// entries.
bool MainMenuManager::IsKnownWorld(const std::string& name) {
  if (name.empty() || runtime().scenes().BuildIndexOf(name) < 0) return false;
  LevelManager* levels = FindAndKeep(runtime(), Quarnel(runtime()).levelManager);
  if (!levels || levels->LevelPresets.empty()) return true;
  for (const LevelPreset& preset : levels->LevelPresets) {
    if (preset.SceneName == name) return true;
  }
  return false;
}

// A refused name leaves both SceneStart and the stored choice unchanged.
void MainMenuManager::LevelSelected(const std::string& name) {
  if (!IsKnownWorld(name)) {
    runtime().log().Warning("LevelSelected: \"" + name + "\" is no known world");
    return;
  }
  SceneStart = name;
  runtime().store().SetString(kStartSceneKey, name);
}

void MainMenuManager::StartSinglePlayer() {
  PlaySound();
  GameNetwork* network = Quarnel(runtime()).gameNetwork.Get();
  if (!network) return;
  network->GetStartMatchMaker(false);
  StartType = QuarnelGameType::Single;
  OpenPanelByName("LoadCharacter");
}

void MainMenuManager::HostGame() {
  GameNetwork* network = Quarnel(runtime()).gameNetwork.Get();
  if (!network) return;
  network->GetStartMatchMaker(false);
  StartType = QuarnelGameType::HostLan;
  OpenPanelByName("LoadCharacter");
}

void MainMenuManager::HostGameOnline() {
  GameNetwork* network = Quarnel(runtime()).gameNetwork.Get();
  if (!network) return;
  network->GetStartMatchMaker(true);
  StartType = QuarnelGameType::HostOnline;
  OpenPanelByName("LoadCharacter");
}

// Needs no network object at this point, so the character list opens even without one.
void MainMenuManager::ConnectIP() {
  StartType = QuarnelGameType::Connect;
  OpenPanelByName("LoadCharacter");
}

// StartType is left alone here; this only turns the match maker on and shows the match list.
void MainMenuManager::FindInternetGame() {
  if (GameNetwork* network = Quarnel(runtime()).gameNetwork.Get()) network->GetStartMatchMaker(true);
  OpenPanelByName("FindGame");
}

void MainMenuManager::StopFindGame() {
  if (GameNetwork* network = Quarnel(runtime()).gameNetwork.Get()) network->GetStartMatchMaker(false);
}

void MainMenuManager::BackInicio() {
  GameNetwork* network = Quarnel(runtime()).gameNetwork.Get();
  if (!network) return;
  network->GetStartMatchMaker(false);
  // Drops an earlier choice to host or connect, so it cannot carry over into the next game.
  StartType = QuarnelGameType::Single;
  OpenPanelByName("Welcome");
}

void MainMenuManager::EnterWorld() {
  PlaySound();
  StartEntering();
}

// Enters at once only when exactly one character is stored. With none, or with two or more, the
// list in Characters is refreshed and the menu stays where it is.
void MainMenuManager::EnterNew() {
  PlayerSave* save = FindAndKeep(runtime(), Quarnel(runtime()).playerSave);
  if (!save) return;
  Characters = save->LoadAllCharacters();
  if (Characters.size() == 1) StartEntering();
}

void MainMenuManager::StartEntering() {
  if (entering_) return;  // a second press while the game is being entered
  entering_ = true;
  runtime().StartRoutine(*this, Tempo());
}

// Two seconds here and two more in Tempo2 put about four seconds between the press and StartGame.
eng::Routine MainMenuManager::Tempo() {
  OpenPanelByName("Connecting");
  co_await eng::WaitSeconds{2.0f};
  if (eng::GameObject* ad = anuncio.Get()) {
    if (auto* interstitial = ad->GetComponent<InterstitialAd>()) interstitial->ShowAd(false);
  }
  co_await Tempo2();
}

eng::Routine MainMenuManager::Tempo2() {
  co_await eng::WaitSeconds{2.0f};
  // Cleared before the checks below, so the early exits leave the enter button working again.
  entering_ = false;
  GameManager* gm = Quarnel(runtime()).gameManager.Get();
  if (!gm) co_return;
  // Must come before the key is tested, so that a character it hands over is taken into account.
  if (CharacterCreatorCanvas* creator = characterCreator.Get()) creator->SetCharacter();
  if (gm->CharacterKey.empty()) {
    // Nobody to play: back to the list to make or choose one.
    runtime().log().Warning("EnterWorld: no character chosen");
    OpenPanelByName("LoadCharacter");
    co_return;
  }
  // Checked again because SceneStart is also a scene field, and Start verifies only the stored
  // name.
  gm->StartGame(IsKnownWorld(SceneStart) ? SceneStart : kDefaultWorld, StartType);
}

void MainMenuManager::ConnectingDeny() {
  if (GameNetwork* network = Quarnel(runtime()).gameNetwork.Get()) network->Disconnect();
}

void MainMenuManager::ExitGame() {
  if (GameNetwork* network = Quarnel(runtime()).gameNetwork.Get()) network->Disconnect();
  runtime().Quit();
}

void MainMenuManager::Play(const eng::AudioClipAsset& clip, float pitch) {
  eng::AudioSource* source = SourceAudio.Get();
  if (!source || clip.empty()) return;
  // The pitch stays on the shared source, so it is set for each clip; otherwise a click after
  // PlaySound2 would play at 3.0.
  source->Pitch = pitch;
  source->PlayOneShot(clip);
}

void MainMenuManager::PlaySound() { Play(ButtonAudio, 1.0f); }
void MainMenuManager::PlaySound2() { Play(Button2, 3.0f); }
void MainMenuManager::openUrl(const std::string& Url) { runtime().OpenURL(Url); }

}  // namespace game
