/*
 * Books a body's death in the save record, the score board and the loot drops, taking the victim
 * from NetID and the killer from LastHitByID, so both must still describe the fatal hit when these
 * functions run.
 */
#include "characters/CharacterDeath.h"

#include "characters/CharacterSeams.h"
#include "characters/CharacterSystem.h"
#include "core/Quarnel.h"
#include "engine/runtime/Runtime.h"
#include "network/NetworkSyncObject.h"

namespace game {

ScoreBoard* FindScoreBoard(CharacterSystem& body) {
  eng::Runtime& rt = body.runtime();
  if (NetworkSyncObject* shared = NetworkObject(rt)) {
    if (auto* board = shared->gameObject().GetComponent<ScoreBoard>()) return board;
  }
  return rt.FindObjectOfType<ScoreBoard>();
}

void RecordDeath(CharacterSystem& body, bool dropAfterDeath) {
  const int32_t netId = body.NetID.Get();
  const int32_t killer = body.LastHitByID.Get();
  // A NetID of -1 skips only the save record; the board and the drops below still get their turn.
  if (netId != -1) {
    if (auto* save = body.runtime().FindObjectOfType<CharacterSaveRecord>()) save->RemoveCharacterData(body);
  }
  if (ScoreBoard* board = FindScoreBoard(body)) {
    board->AddDead(1, netId);
    if (netId != killer) board->AddScore(1, killer);  // no score for killing oneself
  }
  if (auto* carried = body.gameObject().GetComponent<CarriedItemDrop>()) carried->DropItem();
  if (dropAfterDeath && body.isServer()) {
    if (auto* drop = body.gameObject().GetComponent<DropAfterDeath>()) drop->DropItem();
  }
}

void RecordKill(CharacterSystem& body, int32_t me) {
  const int32_t netId = body.NetID.Get();
  const int32_t killer = body.LastHitByID.Get();
  // The value of me matters only as a gate: at -1 no line is added, nor is one for a suicide or a
  // killer of -1.
  if (me == -1 || netId == killer || killer == -1) return;
  if (ScoreBoard* board = FindScoreBoard(body)) board->AddKillText(killer, netId, "Kill");
}

}  // namespace game
