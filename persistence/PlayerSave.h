#pragma once
// The save store: the device identity and the list of characters the player created on this device.
//
// Everything lives in the device's key-value store:
//   "UID"                         the device identity, made once
//   "CHARACTERS"                  every character key, each preceded by ",", in creation order
//   "CHARACTER_" + key            the character's name
//   "CharacterIndex_" + key       the character's kind
// The character save records (inventory, position, needs) are written by the rest of this store.
#include <string>
#include <vector>

#include "engine/runtime/Random.h"
#include "engine/scene/Component.h"
#include "engine/scene/Types.h"
#include "persistence/CharacterSaveData.h"

namespace game {

class PlayerSave : public eng::Behaviour {
 public:
  VK_COMPONENT(PlayerSave)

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

 private:
  void AssignDeviceIdentity();
  std::vector<std::string> CharacterKeys() const;

  eng::Random keyRandom_;
  bool keyRandomSeeded_ = false;
};

}  // namespace game
