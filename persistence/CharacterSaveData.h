#pragma once
// The records of the device's character list: one created character, and the answer to creating one.
#include <string>

namespace game {

// One character the player created on this device: its name, its unique key and its kind (an index
// into CharacterManager::CharacterPresets).
struct CharacterSaveData {
  std::string PlayerName;
  std::string CharacterKey;
  int CharacterIndex = 0;

  bool operator==(const CharacterSaveData&) const = default;
};

// What creating a character gave: the key is the one generated for the attempt, also when it failed.
struct CreateResult {
  bool IsSuccess = false;
  std::string CharacterKey;
};

}  // namespace game
