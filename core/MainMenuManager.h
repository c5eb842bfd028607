#pragma once
// The main menu: its named panels, the kind of game and the world chosen for the next game, and the
// routine that enters the world once a character is chosen.
//
// Panels the menu opens by name: "Welcome", "LoadCharacter" (the character list), "NewCharacter",
// "EnterWorld", "Connecting", "FindGame" (the match list). The world remembered under "StartScene"
// is used only when it names a known world; otherwise the game goes to "varnoketh".
#include <string>
#include <vector>

#include "core/PanelsManager.h"
#include "core/Quarnel.h"
#include "engine/audio/AudioSource.h"
#include "engine/runtime/Routine.h"
#include "persistence/CharacterSaveData.h"

namespace eng::ui {
class Text;
}

namespace game {

class CharacterCreatorCanvas;

class MainMenuManager : public PanelsManager {
 public:
  VK_COMPONENT(MainMenuManager)
  static constexpr const char* kStartSceneKey = "StartScene";
  static constexpr const char* kDefaultWorld = "varnoketh";

  eng::Ref<eng::GameObject> anuncio;
  eng::Ref<eng::AudioSource> SourceAudio;
  eng::AudioClipAsset ButtonAudio;
  eng::AudioClipAsset Button2;
  std::vector<CharacterSaveData> Characters;
  std::string SceneStart = kDefaultWorld;
  eng::Ref<eng::ui::Text> CharacterName;
  eng::Ref<eng::GameObject> Preloader;
  QuarnelGameType StartType = QuarnelGameType::Single;
  eng::Ref<CharacterCreatorCanvas> characterCreator;

  void Start() override;
  void Update() override;

  void LevelSelected(const std::string& name);
  void StartSinglePlayer();
  void HostGame();
  void HostGameOnline();
  void ConnectIP();
  void FindInternetGame();
  void StopFindGame();
  void BackInicio();
  void EnterWorld();
  void EnterNew();
  void ConnectingDeny();
  void ExitGame();
  void PlaySound();
  void PlaySound2();
  void openUrl(const std::string& Url);

  // A world the game can go to: one of the world list (when the scene has one) that the build lists.
  bool IsKnownWorld(const std::string& name);
  // True while the entering routine runs: further presses of the enter button are ignored.
  bool IsEntering() const { return entering_; }

  static void Describe(auto& t) {
    PanelsManager::Describe(t);
    t.Field("SourceAudio", &MainMenuManager::SourceAudio);
    t.Field("ButtonAudio", &MainMenuManager::ButtonAudio);
    t.Field("Button2", &MainMenuManager::Button2);
    t.Field("SceneStart", &MainMenuManager::SceneStart);
    t.Field("CharacterName", &MainMenuManager::CharacterName);
    t.Field("Preloader", &MainMenuManager::Preloader);
    t.Field("characterCreator", &MainMenuManager::characterCreator);
    t.Method("LevelSelected", &MainMenuManager::LevelSelected);
    t.Method("StartSinglePlayer", &MainMenuManager::StartSinglePlayer);
    t.Method("HostGame", &MainMenuManager::HostGame);
    t.Method("HostGameOnline", &MainMenuManager::HostGameOnline);
    t.Method("ConnectIP", &MainMenuManager::ConnectIP);
    t.Method("FindInternetGame", &MainMenuManager::FindInternetGame);
    t.Method("StopFindGame", &MainMenuManager::StopFindGame);
    t.Method("BackInicio", &MainMenuManager::BackInicio);
    t.Method("EnterWorld", &MainMenuManager::EnterWorld);
    t.Method("EnterNew", &MainMenuManager::EnterNew);
    t.Method("ConnectingDeny", &MainMenuManager::ConnectingDeny);
    t.Method("ExitGame", &MainMenuManager::ExitGame);
    t.Method("PlaySound", &MainMenuManager::PlaySound);
    t.Method("PlaySound2", &MainMenuManager::PlaySound2);
    t.Method("openUrl", &MainMenuManager::openUrl);
  }

 private:
  void StartEntering();
  eng::Routine Tempo();
  eng::Routine Tempo2();
  void Play(const eng::AudioClipAsset& clip, float pitch);
  bool entering_ = false;
};

}  // namespace game
