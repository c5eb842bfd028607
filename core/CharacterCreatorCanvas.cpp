/*
 * Keeps the menu's list of characters in step with the save. LoadCharacters is the centre: it
 * reads the save, hands the chosen record to the character manager and rebuilds the tiles, and it
 * is run again after creating, after deleting and when the panel is shown. Setup prepares the
 * first pass and may create a character itself. Each tile holds a copy of its record and calls
 * back into the screen to be played or deleted.
 */
#include "core/CharacterCreatorCanvas.h"

#include <algorithm>

#include "core/CharacterManager.h"
#include "core/CharacterName.h"
#include "core/MainMenuManager.h"
#include "core/Quarnel.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/KeyValueStore.h"
#include "persistence/PlayerSave.h"

namespace game {

namespace {
// Both lookups can give null, and the callers check for it.
PlayerSave* Save(eng::Runtime& rt) { return FindAndKeep(rt, Quarnel(rt).playerSave); }
CharacterManager* Manager(eng::Runtime& rt) { return FindAndKeep(rt, Quarnel(rt).characterManager); }
}  // namespace

void CharacterCreatorCanvas::ClearCanvas() {
  if (!Canvas) return;
  for (eng::Transform* child : Canvas->transform().children()) runtime().Destroy(&child->gameObject());
}

void CharacterCreatorCanvas::ShowMessage(const std::string& text) {
  if (Message) Message->text = text;
}

void CharacterCreatorCanvas::Start() {
  Setup();
  // The list drawn when the panel was shown is cleared by Setup; draw it again unless creating the
  // first character just did.
  if (!createdInSetup_) runtime().StartRoutine(*this, LoadCharacters());
}

// With an empty save this runs twice, one call inside the other: CreateCharacter calls Setup again
// once it has saved. The inner call finds the new character, so it goes no deeper, and it fills
// Characters.
void CharacterCreatorCanvas::Setup() {
  createdInSetup_ = false;
  ClearCanvas();
  indexCharacter = runtime().store().GetInt(kChosenIndexKey);
  PlayerSave* save = Save(runtime());
  if (!save) return;
  Characters = save->LoadAllCharacters();
  if (Characters.empty()) {
    CreateCharacter(Nome);
    // Set only after CreateCharacter returns, because the inner Setup resets the flag. Characters
    // is still empty if the name was refused, and then Start draws the list itself.
    createdInSetup_ = !Characters.empty();
  }
}

void CharacterCreatorCanvas::CreateCharacter(eng::Ref<eng::ui::InputField> textName) {
  CharacterManager* manager = Manager(runtime());
  eng::ui::InputField* field = textName.Get();
  if (!manager || !field) return;
  std::string problem;
  // Checked here as well as in the manager, because only this call can show the reason to the
  // player.
  std::optional<std::string> name = CheckCharacterName(field->text(), &problem);
  if (!name) {
    // The automatic first character of an empty field is simply not made; a typed one is explained.
    if (!field->text().empty()) ShowMessage(problem);
    return;
  }
  if (!manager->CreateCharacter(*name)) return;
  ShowMessage("");
  runtime().store().SetInt(kFirstKey, 1);
  // From the new-character panel, back to the list that now holds it (the list is hidden until then,
  // and a hidden list's routine would not run).
  auto* menu = runtime().FindObjectOfType<MainMenuManager>();
  if (menu && menu->IsPanelOpened("NewCharacter")) menu->OpenPanelByName("LoadCharacter");
  Setup();
  runtime().StartRoutine(*this, LoadCharacters());
}

// Nothing in here waits, so once started it runs through to the drawn list in one go.
eng::Routine CharacterCreatorCanvas::LoadCharacters() {
  PlayerSave* save = Save(runtime());
  if (!save) co_return;
  Characters = save->LoadAllCharacters();
  CharacterManager* manager = Manager(runtime());
  if (!Characters.empty()) {
    // The stored index may be older than the list: with two characters left, 5 becomes 1. The
    // empty list has to be excluded first, since std::clamp needs an upper bound that is not below
    // the lower one.
    indexCharacter = std::clamp(indexCharacter, 0, static_cast<int>(Characters.size()) - 1);
    if (manager) manager->SetupCharacter(Characters[static_cast<size_t>(indexCharacter)]);
  } else if (manager) {
    // The last character went: nobody is chosen, so the game cannot start with a deleted one.
    manager->ClearSelection();
  }
  DrawCharactersToCanvas();
}

void CharacterCreatorCanvas::DrawCharactersToCanvas() {
  eng::GameObject* prefab = CharacterBadgePrefab.Get();
  if (!Canvas || !prefab) return;
  ClearCanvas();
  auto* prefabRect = prefab->GetComponent<eng::ui::RectTransform>();
  // Without a rectangle on the prefab the height counts as 0 and the tiles are only kGap apart.
  const float h = prefabRect ? prefabRect->Height() : 0.0f;
  const glm::vec3 scale = prefab->transform().localScale();
  CharacterManager* manager = Manager(runtime());
  const int presets = manager ? static_cast<int>(manager->CharacterPresets.size()) : 0;
  for (size_t i = 0; i < Characters.size(); ++i) {
    const CharacterSaveData& record = Characters[i];
    eng::GameObject* tile =
        runtime().Instantiate(CharacterBadgePrefab, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), &Canvas->transform());
    if (!tile) break;
    if (auto* rect = tile->GetComponent<eng::ui::RectTransform>()) {
      // Negative y goes down. With tiles 60 high and a gap of 5, the third tile (i = 2) sits at
      // -130.
      rect->anchoredPosition = {kGap, -(h + kGap) * static_cast<float>(i)};
    }
    tile->transform().SetLocalScale(scale);
    tile->name = record.PlayerName;
    auto* badge = tile->GetComponent<CharacterBadge>();
    if (!badge) continue;
    // Delete hands this index back to RemoveCharacter, so it has to match the position in
    // Characters; that is why the list is redrawn after each change.
    badge->Index = static_cast<int>(i);
    badge->CharacterData = record;
    badge->Characters = Characters;
    // Without this link the tile's buttons and its automatic choice do nothing.
    badge->CharacterCreatorS = this;
    // A stored kind outside the presets (a preset removed since) shows no icon.
    if (badge->GUIImage && record.CharacterIndex >= 0 && record.CharacterIndex < presets) {
      badge->GUIImage->sprite.path = manager->CharacterPresets[static_cast<size_t>(record.CharacterIndex)].Icon.path;
    }
    if (badge->GUIName) badge->GUIName->text = record.PlayerName;
  }
  // One gap is counted per tile, so three tiles of 60 give 195, and an empty list shrinks the
  // canvas to 0.
  Canvas->SetHeight((h + kGap) * static_cast<float>(Characters.size()));
}

void CharacterCreatorCanvas::SelectCharacter(const CharacterSaveData& character) {
  if (CharacterManager* manager = Manager(runtime())) manager->SetupCharacter(character);
  if (auto* menu = runtime().FindObjectOfType<MainMenuManager>()) menu->OpenPanelByName("EnterWorld");
}

void CharacterCreatorCanvas::SetCharacter() {
  if (CharacterManager* manager = Manager(runtime())) manager->SetCharacter();
}

void CharacterCreatorCanvas::SelectCreateCharacter(int index) {
  if (CharacterManager* manager = Manager(runtime())) manager->SelectCreateCharacter(index);
}

void CharacterCreatorCanvas::RemoveCharacter(int index) {
  CharacterManager* manager = Manager(runtime());
  // The index comes from a tile or a scene event, so it is checked against the current list before
  // use.
  if (!manager || index < 0 || index >= static_cast<int>(Characters.size())) return;
  manager->RemoveCharacter(Characters[static_cast<size_t>(index)]);
  runtime().StartRoutine(*this, LoadCharacters());
}

// ---- one tile --------------------------------------------------------------------------------------

void CharacterBadge::Start() {
  PlayerSave* save = Save(runtime());
  CharacterCreatorCanvas* creator = CharacterCreatorS.Get();
  // The mark is kept on the screen and not on the tile, because tiles are made anew with each
  // drawing and would choose again every time.
  if (!save || !creator || creator->autoChoiceMade || save->LoadAllCharacters().size() != 1) return;
  creator->autoChoiceMade = true;
  PlayThisCharacter();
}

void CharacterBadge::PlayThisCharacter() {
  // An empty name means that the tile was never given a record.
  if (CharacterCreatorS && !CharacterData.PlayerName.empty()) CharacterCreatorS->SelectCharacter(CharacterData);
}

void CharacterBadge::Delete() {
  if (CharacterCreatorS) CharacterCreatorS->RemoveCharacter(Index);
}

void CharactersBadgesRefresher::OnEnable() {
  // The routine is started on this component but works on the creator's list.
  if (CharacterCreatorCanvas* creator = characterCreator.Get()) runtime().StartRoutine(*this, creator->LoadCharacters());
}

}  // namespace game
