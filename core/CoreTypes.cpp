#include "core/CoreTypes.h"

#include "core/CharacterManager.h"
#include "core/GUILevelPresetSelector.h"
#include "core/GUILevelPresetsLoader.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "core/QuarnelManager.h"
#include "engine/scene/Types.h"
#include "network/NetworkTypes.h"
#include "persistence/CharacterSaveLink.h"
#include "persistence/PlayerSave.h"

namespace game {

void RegisterCoreTypes() {
  eng::RegisterType<QuarnelManager>();
  eng::RegisterType<GameManager>();
  eng::RegisterType<LevelManager>();
  eng::RegisterType<CharacterManager>();
  eng::RegisterType<GUILevelPresetSelector>();
  eng::RegisterType<GUILevelPresetsLoader>();
  eng::RegisterType<PlayerSave>();
  eng::RegisterType<CharacterSaveLink>();
  RegisterNetworkTypes();
}

}  // namespace game
