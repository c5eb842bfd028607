/*
 * Hands the engine the component types that the core and the save store contribute, one template
 * call per type, and ends by calling the network layer's own registration. RegisterGameTypes
 * reaches all of them through the single function here.
 */
#include "core/CoreTypes.h"

#include "core/ChangeTeste.h"

#include "core/CharacterCreatorCanvas.h"
#include "core/CharacterManager.h"
#include "core/FadeComponent.h"
#include "core/FallLimit.h"
#include "core/GameMenu.h"
#include "core/GUICharacterPresetLoader.h"
#include "core/InterstitialAd.h"
#include "core/MainMenuManager.h"
#include "core/MenuPieces.h"
#include "core/PanelsManager.h"
#include "core/SceneFlow.h"
#include "core/GUILevelPresetSelector.h"
#include "core/GUILevelPresetsLoader.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "core/QuarnelManager.h"
#include "engine/scene/Types.h"
#include "network/NetworkTypes.h"
#include "persistence/CharacterSaveLink.h"
#include "persistence/PlayerSave.h"
#include "persistence/SceneSave.h"

namespace game {

// A new core component needs its own line here, besides its Describe, before scene data can name
// it.
void RegisterCoreTypes() {
  eng::RegisterType<QuarnelManager>();
  eng::RegisterType<GameManager>();
  eng::RegisterType<LevelManager>();
  eng::RegisterType<CharacterManager>();
  eng::RegisterType<GUILevelPresetSelector>();
  eng::RegisterType<GUILevelPresetsLoader>();
  eng::RegisterType<PanelInstance>();
  eng::RegisterType<PanelsManager>();
  eng::RegisterType<MainMenuManager>();
  eng::RegisterType<ADinicio>();
  eng::RegisterType<NextScene>();
  eng::RegisterType<Carregar>();
  eng::RegisterType<LevelShow_Tesk>();
  eng::RegisterType<StyleManager>();
  eng::RegisterType<ChangeTeste>();
  eng::RegisterType<GameMenu>();
  eng::RegisterType<GameMenuCanvas>();
  eng::RegisterType<FadeComponent>();
  eng::RegisterType<FallLimit>();
  // The concrete component is what gets registered; InterstitialAd itself is a plain interface
  // with a pure virtual ShowAd, not a Behaviour.
  eng::RegisterType<RecordedInterstitial>();
  eng::RegisterType<CharacterCreatorCanvas>();
  eng::RegisterType<CharacterBadge>();
  eng::RegisterType<CharactersBadgesRefresher>();
  eng::RegisterType<GUICharacterPresetLoader>();
  eng::RegisterType<GUICharacterPreset>();
  eng::RegisterType<PlayerSave>();
  eng::RegisterType<SceneSave>();
  eng::RegisterType<CharacterSaveLink>();
  // Network types keep their own list, so callers of this function must not register them a second
  // time.
  RegisterNetworkTypes();
}

}  // namespace game
