#include "persistence/CharacterSaveLink.h"

#include <algorithm>

#include "characters/CharacterSystem.h"
#include "core/Quarnel.h"
#include "engine/net/NetworkSystem.h"
#include "engine/runtime/Runtime.h"
#include "items/CharacterInventory.h"
#include "items/InventoryText.h"
#include "persistence/PlayerSave.h"

namespace game {

CharacterSystem* CharacterSaveLink::Body() const { return gameObject().GetComponent<CharacterSystem>(); }

PlayerSave* CharacterSaveLink::Store() const { return FindAndKeep(runtime(), Quarnel(runtime()).playerSave); }

std::string CharacterSaveLink::BodyRecordKey() const {
  CharacterSystem* body = Body();
  return body ? RecordKey(body->UserID.Get(), body->CharacterKey.Get(), body->UserName.Get()) : std::string();
}

void CharacterSaveLink::SaveCharacterData(bool saveToHost) {
  CharacterSystem* body = Body();
  PlayerSave* save = Store();
  if (!body || !save || !body->IsAlive) return;
  // An exchange with a box still on its way: the inventory may hold what the host will take back, or
  // lack what it will give back. The save is made once the host has answered.
  if (CharacterInventory* inventory = body->inventory.Get(); inventory && inventory->ExchangeAwaitingAnswer()) {
    heldSave_ = true;
    heldRoadToHost_ = saveToHost;
    return;
  }
  heldSave_ = false;
  roadKnown_ = true;
  lastRoadToHost_ = saveToHost;
  const std::string text = save->GetPlayerSaveToText(*body);
  if (text.empty()) return;
  if (saveToHost) {
    Command(&CharacterSaveLink::CmdSaveCharacterData, text);
  } else {
    save->SaveToLocal(text);
  }
}

void CharacterSaveLink::ExchangesAnswered() {
  if (heldSave_) {
    SaveCharacterData(heldRoadToHost_);
  } else if (roadKnown_ && !lastRoadToHost_) {
    // On the local road the box is in the host's store and the record in this one: the record
    // follows the settled exchange at once rather than at the next save.
    SaveCharacterData(false);
  }
}

void CharacterSaveLink::CmdSaveCharacterData(std::string savedata) {
  CharacterSystem* body = Body();
  PlayerSave* save = Store();
  if (!body || !save) return;
  if (!body->IsAlive) {
    Refuse("CmdSaveCharacterData", "the character is not alive");
    return;
  }
  std::optional<PlayerSaveData> record = GetSaveDataFromText(savedata);
  if (!record) {
    Refuse("CmdSaveCharacterData", "not a save text");
    return;
  }
  if (body->UserID.Get().empty() || record->UID != body->UserID.Get() ||
      record->CharacterKey != body->CharacterKey.Get() || record->PlayerName != body->UserName.Get()) {
    Refuse("CmdSaveCharacterData", "the text names another player's record");
    return;
  }
  save->WriteData(*record);
}

void CharacterSaveLink::LoadCharacterData(bool saveToHost) {
  CharacterSystem* body = Body();
  if (!body || !body->isLocalPlayer()) return;
  const std::string key = BodyRecordKey();
  if (saveToHost) {
    Command(&CharacterSaveLink::CmdGetSaveData, key);
    return;
  }
  PlayerSave* save = Store();
  if (!save) return;
  const std::string text = save->GetDataFromLocal(key);
  save->ReceiveDataAndApply(text, *body);
  // The host keeps health and needs; it hears this device's record of them.
  if (!body->isServer()) {
    if (std::optional<PlayerSaveData> record = GetSaveDataFromText(text)) {
      Command(&CharacterSaveLink::CmdApplyRecordVitals, record->Health, record->Food, record->Water);
    }
  }
}

bool CharacterSaveLink::TakeVitalsOnce(const PlayerSaveData& record) {
  CharacterSystem* body = Body();
  PlayerSave* save = Store();
  if (!body || !save || vitalsTaken_ || !body->IsAlive) return false;
  vitalsTaken_ = true;
  save->ApplyVitals(record, *body);
  return true;
}

void CharacterSaveLink::OnStartServer() { startedAt_ = runtime().time().time; }

void CharacterSaveLink::CmdApplyRecordVitals(uint8_t health, uint8_t food, uint8_t water) {
  if (FromRemoteClient() && (startedAt_ < 0.0 || runtime().time().time - startedAt_ > kVitalsWindowSeconds)) {
    vitalsTaken_ = true;  // the window is shut for good: a later attempt is refused as well
    Refuse("CmdApplyRecordVitals", "health and needs are told only at the start of a body");
    return;
  }
  PlayerSaveData record;
  record.Health = health;
  record.Food = food;
  record.Water = water;
  if (!TakeVitalsOnce(record)) Refuse("CmdApplyRecordVitals", "health and needs were already restored for this body");
}

void CharacterSaveLink::CmdGetSaveData(std::string hasKey) {
  (void)hasKey;  // the sender's own record only: a client could name anyone's key
  CharacterSystem* body = Body();
  PlayerSave* save = Store();
  if (!body || !save || body->UserID.Get().empty()) return;
  const std::string text = save->GetDataFromServer(BodyRecordKey());
  if (std::optional<PlayerSaveData> record = GetSaveDataFromText(text)) TakeVitalsOnce(*record);
  const int owner = connectionToClient();
  if (owner >= 0) Target(owner, &CharacterSaveLink::TargetGetData, text);
}

void CharacterSaveLink::TargetGetData(std::string data) {
  CharacterSystem* body = Body();
  PlayerSave* save = Store();
  if (body && save) save->ReceiveDataAndApply(data, *body);
}

void CharacterSaveLink::ExchangeSettled(InventoryChange change) {
  if (!isServer() || change.Num == 0) return;
  PlayerSave* save = Store();
  const std::string key = BodyRecordKey();
  if (!save || key.empty()) return;
  PlayerSaveData record = save->ReadData(key);
  if (record.UID.empty()) return;  // no record of this player is kept here
  auto slots = ReadInventoryText(record.ItemData, 4, [](std::string_view id) { return !id.empty(); });
  if (!slots) return;
  if (change.Num > 0) {
    slots->push_back({change.ItemID, change.Num, change.NumTag, -1});
  } else {
    // Taken from the first slots that hold the item; a record older than the items has less to give.
    int left = -change.Num;
    for (InventoryTextSlot& s : *slots) {
      if (left == 0) break;
      if (s.itemId != change.ItemID || s.count <= 0) continue;
      const int take = std::min(left, s.count);
      s.count -= take;
      left -= take;
    }
    std::erase_if(*slots, [](const InventoryTextSlot& s) { return s.count <= 0; });
  }
  record.ItemData = WriteInventoryText(*slots);
  save->WriteData(record);
}

}  // namespace game
