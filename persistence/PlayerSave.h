#pragma once
// The save store: the device identity, the list of characters the player created on this device, and
// each character's save record (inventory, equipment, position, needs).
//
// Everything lives in the device's key-value store:
//   "UID"                         the device identity, made once
//   "PLAYERS"                     every identity registered here, each followed by ","
//   "CHARACTERS"                  every character key, each preceded by ",", in creation order
//   "CHARACTER_" + key            the character's name
//   "CharacterIndex_" + key       the character's kind
//   prefix + record key           the eleven entries of a save record (see RecordKey)
// A record is written in one frame, and the store commits a frame's writes in one transaction, so a
// crash leaves either the old record or the new one.
//
// The host keeps the records of the characters that play on it (the host road); a device keeps its
// own (the local road). Both share these operations; a body reaches them through CharacterSaveLink.
#include <string>
#include <vector>

#include "characters/CharacterSeams.h"
#include "engine/runtime/Random.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"
#include "persistence/CharacterSaveData.h"
#include "persistence/PlayerSaveData.h"

namespace game {

class CharacterSystem;

class PlayerSave : public eng::Behaviour, public CharacterSaveRecord {
 public:
  VK_COMPONENT(PlayerSave)
  // Every record names the same world: characters carry over between worlds.
  static constexpr const char* kLevelName = "varnoketh";

  eng::Ref<CharacterSystem> MainCharacter;  // the character LoadPlayer applied a record to

  void Start() override;

  // A new identity: three upper-case hexadecimal numbers joined by "-" (wall-clock seconds, running
  // time in microseconds, a random number below one thousand million). Character keys are made alike.
  std::string GetUniqueID();

  // Writes the name and kind of a character whose key is not taken yet; false (nothing written) otherwise.
  bool SaveCharacter(const CharacterSaveData& character);
  // Gives the record a fresh key, saves it and appends the key to the character list.
  CreateResult CreateCharacter(CharacterSaveData& character);
  // Takes the key out of the character list and deletes its name and kind; its save records stay.
  void RemoveCharacter(const CharacterSaveData& character);
  // An empty record (no name, no key, kind 0) when the key names no character.
  CharacterSaveData LoadCharacter(const std::string& key) const;
  // Every listed character in list order, skipping keys whose name is missing or empty.
  std::vector<CharacterSaveData> LoadAllCharacters() const;

  // Adds the identity to "PLAYERS" unless it is there; true when added.
  bool PlayersRegister(const std::string& uid);
  // The eleven entries of a record under its record key.
  void WriteData(const PlayerSaveData& record);
  // A missing entry reads as "" or 0.
  PlayerSaveData ReadData(const std::string& hasKey);

  // The save text of a snapshot of the character; "" without a game manager.
  std::string GetPlayerSaveToText(CharacterSystem& character);
  void SavePlayer(CharacterSystem& character);
  // Parse and write; false (nothing written, a log line) for a text that is not a save text.
  bool SaveToLocal(const std::string& text);
  bool SaveToServer(const std::string& text);
  std::string GetDataFromLocal(const std::string& hasKey);
  std::string GetDataFromServer(const std::string& hasKey);
  // Parse and apply; a text that is not a save text changes nothing.
  void ReceiveDataAndApply(const std::string& text, CharacterSystem& character);
  // Position and inventory on any device; health and needs only where the body's host runs, since the
  // host alone writes them (elsewhere they would be overwritten, or would claim what the host decides).
  void ApplyPlayerData(const PlayerSaveData& record, CharacterSystem& character);
  void ApplyPlayerData(const PlayerSaveData& record);
  // Health and needs of a record (a fresh or reset record gives the maxima); host only.
  void ApplyVitals(const PlayerSaveData& record, CharacterSystem& character);
  // Reads the record of the local player's character and applies it.
  void LoadPlayer(CharacterSystem& character);
  // Writes the empty record: the character restarts with full needs and only its starter items.
  void DeleteSave(const std::string& userID, const std::string& characterKey, const std::string& userName);
  void DeleteSave();

  // CharacterSaveRecord: a dead character's record is reset by the host (host road) and by the device
  // that owns the body (local road), so neither can bring back what the dead body dropped.
  void RemoveCharacterData(CharacterSystem& character) override;

  // A short, stable tag of an identity for log lines: the identity itself never reaches the log.
  static std::string IdentityTag(const std::string& uid);

 private:
  void AssignDeviceIdentity();
  bool WriteText(const std::string& text, const char* road);
  std::string RecordKeyForLog(const PlayerSaveData& record) const;
  std::vector<std::string> CharacterKeys() const;

  eng::Random keyRandom_;
  bool keyRandomSeeded_ = false;
};

}  // namespace game
