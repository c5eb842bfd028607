/*
 * Carries the chosen character between the save, the menu and a world. In the menu, a choice
 * copies the character's name and key to the game manager and picks the prefab of its preset. In a
 * world, Start goes the other way and finds the kind again from that key. A new character takes
 * its kind from SelectCreateCharacter and its name from CreateCharacter.
 */
#include "core/CharacterManager.h"

#include "core/CharacterName.h"
#include "core/GameManager.h"
#include "engine/runtime/Runtime.h"
#include "core/Quarnel.h"
#include "network/GameNetwork.h"
#include "persistence/PlayerSave.h"

namespace game {

void CharacterManager::Start() {
  // A world's own manager plays the kind of the character chosen in the menu, which the game manager
  // carries over by its key.
  GameManager* gm = Quarnel(runtime()).gameManager.Get();
  PlayerSave* save = FindAndKeep(runtime(), Quarnel(runtime()).playerSave);
  if (gm && save && !gm->CharacterKey.empty()) {
    const CharacterSaveData chosen = save->LoadCharacter(gm->CharacterKey);
    // A record with an empty key means that nothing was found, and the index set before is kept.
    if (!chosen.CharacterKey.empty()) CharacterIndex = chosen.CharacterIndex;
  }
  GameNetwork* network = Quarnel(runtime()).gameNetwork.Get();
  if (!network) return;
  // Registers the prefab of each preset, not just the chosen one.
  for (const CharacterPreset& preset : CharacterPresets) {
    if (preset.CharacterPrefab) network->AddSpawnPrefab(preset.CharacterPrefab);
  }
}

// Replaces the whole pending record, so nothing of an earlier attempt stays; the name is filled in
// when it is saved.
void CharacterManager::SelectCreateCharacter(int index) { characterCreate = CharacterSaveData{"", "", index}; }

CreateResult CharacterManager::SaveNewCharacter(const std::string& characterName) {
  QuarnelEntries& q = Quarnel(runtime());
  if (characterName.empty() || !q.gameManager || !q.playerSave) return {};
  characterCreate.PlayerName = characterName;
  return q.playerSave->CreateCharacter(characterCreate);
}

bool CharacterManager::CreateCharacter(const std::string& characterName) {
  GameManager* gm = Quarnel(runtime()).gameManager.Get();
  std::string problem;
  std::optional<std::string> name = CheckCharacterName(characterName, &problem);
  if (!gm || !name) {
    if (!name) runtime().log().Info("CreateCharacter: " + problem);
    return false;
  }
  // The game manager takes the new name and key only once the save has succeeded, so a failed
  // attempt leaves the previous choice in place.
  CreateResult result = SaveNewCharacter(*name);
  if (!result.IsSuccess) return false;
  gm->UserName = *name;
  gm->CharacterKey = result.CharacterKey;
  return true;
}

void CharacterManager::SetupCharacter(const CharacterSaveData& character) {
  SelectedCharacter = character;
  CharacterIndex = character.CharacterIndex;
  ApplySelection();
}

void CharacterManager::SetCharacter() {
  CharacterIndex = SelectedCharacter.CharacterIndex;
  ApplySelection();
}

void CharacterManager::ApplySelection() {
  // Without presets the limit below would become -1, so nothing is applied. With three presets, an
  // index of 7 becomes 2 and -1 becomes 0.
  if (CharacterPresets.empty()) return;
  const int count = static_cast<int>(CharacterPresets.size());
  if (CharacterIndex >= count) CharacterIndex = count - 1;
  if (CharacterIndex < 0) CharacterIndex = 0;
  GameManager* gm = Quarnel(runtime()).gameManager.Get();
  if (!gm) return;
  gm->UserName = SelectedCharacter.PlayerName;
  gm->CharacterKey = SelectedCharacter.CharacterKey;
  CharacterSelected = CharacterPresets[CharacterIndex].CharacterPrefab;
}

// Empties the game manager's name and key too, since Start would otherwise look up the old key.
void CharacterManager::ClearSelection() {
  SelectedCharacter = {};
  CharacterSelected = {};
  if (GameManager* gm = Quarnel(runtime()).gameManager.Get()) {
    gm->UserName.clear();
    gm->CharacterKey.clear();
  }
}

// Changes only the save. The selection stays as it is until the caller sets up another character
// or clears it.
void CharacterManager::RemoveCharacter(const CharacterSaveData& character) {
  if (PlayerSave* save = Quarnel(runtime()).playerSave.Get()) save->RemoveCharacter(character);
}

}  // namespace game
