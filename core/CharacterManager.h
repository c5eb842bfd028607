#pragma once
// The playable kinds of character, the record being created, and the character chosen for play.
#include <string>
#include <vector>

#include "core/CharacterPreset.h"
#include "engine/scene/Component.h"
#include "engine/scene/Types.h"
#include "persistence/CharacterSaveData.h"

namespace game {

class CharacterManager : public eng::Behaviour {
 public:
  VK_COMPONENT(CharacterManager)

  int CharacterIndex = 0;  // the preset to play; read by the player connector when it asks for a body
  std::vector<CharacterPreset> CharacterPresets;
  CharacterSaveData characterCreate;    // the record being built for a new character
  CharacterSaveData SelectedCharacter;  // the stored character chosen for play
  eng::Template CharacterSelected;      // the template of the chosen preset

  // Lets the host create every preset's character on the clients.
  void Start() override;

  void SelectCreateCharacter(int index);
  // Stores a new character named `characterName` of the kind chosen last; needs the game manager and
  // the save store.
  CreateResult SaveNewCharacter(const std::string& characterName);
  // SaveNewCharacter, and on success the new character becomes the local player's name and key.
  bool CreateCharacter(const std::string& characterName);
  void SetupCharacter(const CharacterSaveData& character);
  void SetCharacter();
  void RemoveCharacter(const CharacterSaveData& character);
  // Nobody chosen: the game manager forgets the name and key of the last choice.
  void ClearSelection();

  static void Describe(auto& t) {
    t.Field("CharacterIndex", &CharacterManager::CharacterIndex);
    t.Field("CharacterPresets", &CharacterManager::CharacterPresets);
    t.Method("SelectCreateCharacter", &CharacterManager::SelectCreateCharacter);
    t.Method("SetCharacter", &CharacterManager::SetCharacter);
  }

 private:
  // SetCharacter after it has taken the index: clamp it and hand the choice to the game manager.
  void ApplySelection();
};

}  // namespace game
