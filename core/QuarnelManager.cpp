#include "core/QuarnelManager.h"

#include "core/CharacterManager.h"
#include "core/GameManager.h"
#include "core/LevelManager.h"
#include "core/Quarnel.h"
#include "engine/runtime/Runtime.h"
#include "items/ItemCrafterManager.h"
#include "items/ItemManager.h"
#include "items/PlayerHUDCanvas.h"
#include "network/GameNetwork.h"
#include "network/PlayerManager.h"
#include "persistence/PlayerSave.h"

namespace game {

void QuarnelManager::Awake() {
  eng::Runtime& rt = runtime();
  QuarnelEntries& q = Quarnel(rt);
  // Every entry is looked up again, so one whose manager is absent from this scene turns empty.
  q.gameNetwork = rt.FindObjectOfType<GameNetwork>();
  q.gameManager = rt.FindObjectOfType<GameManager>();
  q.characterManager = rt.FindObjectOfType<CharacterManager>();
  q.itemManager = rt.FindObjectOfType<ItemManager>();
  q.itemCraftManager = rt.FindObjectOfType<ItemCrafterManager>();
  // Not built yet, so never found: the enemy registry.
  q.playerManager = rt.FindObjectOfType<PlayerManager>();
  q.playerSave = rt.FindObjectOfType<PlayerSave>();
  q.levelManager = rt.FindObjectOfType<LevelManager>();
  q.aiManager.Reset();
  q.Hud = rt.FindObjectOfType<PlayerHUDCanvas>();
  q.GameKeyVersion = rt.version();
}

}  // namespace game
