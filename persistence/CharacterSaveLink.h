#pragma once
// A player body's side of the save store, on the body's object: the player manager asks it to save the
// character every few seconds and to load the record when the character is first found.
//
// The host road sends the save text to the host, which files it under the record key built from the
// body's own synchronised identity (set by the host when it made the body): a text naming another
// player, or a save of a body that is not alive (it would undo the reset at death), is refused, logged
// and counted. A load asks the host for the sender's own record whatever key it names; the host applies
// health and needs itself and answers the owner, which restores position and inventory. On the local
// road the owner tells the host the health and needs of its own record. Either way the host takes a
// record's health and needs once per body, up to the body's maxima: asking again cannot heal; and told
// later than kVitalsWindowSeconds after the body started on the host, they are refused (a client
// that kept quiet at start could otherwise restore a full record in the middle of a fight).
#include <string>

#include "engine/net/NetworkBehaviour.h"
#include "engine/scene/Types.h"
#include "items/InventoryChange.h"
#include "network/PlayerSeams.h"
#include "persistence/PlayerSaveData.h"

namespace game {

class CharacterSystem;
class PlayerSave;

class CharacterSaveLink : public eng::net::NetworkBehaviour, public CharacterRecordKeeper {
 public:
  VK_COMPONENT(CharacterSaveLink)
  // How long after a body starts on the host its owner may tell it the record's health and needs.
  static constexpr double kVitalsWindowSeconds = 10.0;

  void OnStartServer() override;

  // CharacterRecordKeeper (the owning device).
  void SaveCharacterData(bool saveToHost) override;
  void LoadCharacterData(bool saveToHost) override;

  void CmdSaveCharacterData(std::string savedata);
  void CmdGetSaveData(std::string hasKey);
  void TargetGetData(std::string data);
  void CmdApplyRecordVitals(uint8_t health, uint8_t food, uint8_t water);
  // Host: a container exchange of this body's player was accepted; the record kept here follows it.
  void ExchangeSettled(InventoryChange change);
  // Owner: the host answered every exchange sent; a save held for them is made now, and on the local
  // road the record is saved at once.
  void ExchangesAnswered();

  // The record key of this body's player.
  std::string BodyRecordKey() const;

  static void Describe(auto& t) {
    eng::net::Cmd(t, "CmdSaveCharacterData", &CharacterSaveLink::CmdSaveCharacterData);
    eng::net::Cmd(t, "CmdGetSaveData", &CharacterSaveLink::CmdGetSaveData);
    eng::net::TargetRpc(t, "TargetGetData", &CharacterSaveLink::TargetGetData);
    eng::net::Cmd(t, "CmdApplyRecordVitals", &CharacterSaveLink::CmdApplyRecordVitals);
    t.Method("ExchangeSettled", &CharacterSaveLink::ExchangeSettled);
    t.Method("ExchangesAnswered", &CharacterSaveLink::ExchangesAnswered);
  }

 private:
  CharacterSystem* Body() const;
  PlayerSave* Store() const;
  // Host: the record's health and needs, the first time only.
  bool TakeVitalsOnce(const PlayerSaveData& record);
  bool vitalsTaken_ = false;
  bool heldSave_ = false;  // owner: a save waits for the host's answers to exchanges
  bool heldRoadToHost_ = false;
  bool roadKnown_ = false;  // owner: the road of the last save made
  bool lastRoadToHost_ = true;
  double startedAt_ = -1.0;  // host: game time the body started; -1 before
};

}  // namespace game
