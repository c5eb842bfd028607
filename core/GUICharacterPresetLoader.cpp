/*
 * Builds the row of character tiles from the character manager's presets and handles what a tile
 * does when chosen or hovered. Draw empties the container, creates one tile per preset and copies
 * the preset's texts, icon and index into it. A tile later passes that index to the creator
 * canvas, so it must match the preset's position in the list.
 */
#include "core/GUICharacterPresetLoader.h"

#include "core/CharacterCreatorCanvas.h"
#include "core/CharacterManager.h"
#include "core/LevelManager.h"
#include "core/MainMenuManager.h"
#include "core/Quarnel.h"
#include "engine/runtime/Runtime.h"

namespace game {

void GUICharacterPresetLoader::ClearCanvas() {
  if (!Canvas) return;
  for (eng::Transform* child : Canvas->transform().children()) runtime().Destroy(&child->gameObject());
}

void GUICharacterPresetLoader::Draw() {
  eng::GameObject* prefab = CharacterPresetPrefab.Get();
  QuarnelEntries& q = Quarnel(runtime());
  CharacterManager* characters = FindAndKeep(runtime(), q.characterManager);
  // Everything is checked before the old tiles are cleared, so a missing piece leaves the row as
  // it was.
  if (!Canvas || !prefab || !View || !FindAndKeep(runtime(), q.levelManager) || !characters) return;
  ClearCanvas();
  auto* prefabRect = prefab->GetComponent<eng::ui::RectTransform>();
  const float w = prefabRect ? prefabRect->Width() : 0.0f;
  const float n = static_cast<float>(characters->CharacterPresets.size());
  const float total = (w + kGap) * n;
  // Three tiles 100 wide take 315 with their gaps; in a view of 500 the margin is 92.5. A row
  // wider than the view gets no margin and starts at the left.
  const float margin = total < View->Width() ? (View->Width() - total) * 0.5f : 0.0f;
  const glm::vec3 scale = prefab->transform().localScale();
  for (size_t i = 0; i < characters->CharacterPresets.size(); ++i) {
    const CharacterPreset& preset = characters->CharacterPresets[i];
    eng::GameObject* tile =
        runtime().Instantiate(CharacterPresetPrefab, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), &Canvas->transform());
    if (!tile) break;
    if (auto* rect = tile->GetComponent<eng::ui::RectTransform>()) {
      // Half the width is added to reach the tile's middle: the first tile of that example sits at
      // 142.5, the next at 247.5.
      rect->anchoredPosition = {margin + (w + kGap) * static_cast<float>(i) + w * 0.5f, kGap};
    }
    tile->transform().SetLocalScale(scale);
    tile->name = preset.Name.empty() ? "Preset " + std::to_string(i) : preset.Name;
    if (auto* shown = tile->GetComponent<GUICharacterPreset>()) {
      if (shown->GUIImage) shown->GUIImage->sprite.path = preset.Icon.path;
      if (shown->Name) shown->Name->text = preset.Name;
      shown->Index = static_cast<int>(i);
      shown->Description = preset.Description;
    }
  }
  // Equals the view's width when the tiles fit, otherwise the full row.
  Canvas->SetWidth(2.0f * margin + total);
}

void GUICharacterPreset::Select() {
  if (auto* menu = runtime().FindObjectOfType<MainMenuManager>()) menu->OpenPanelByName("NewCharacter");
  if (auto* creator = runtime().FindObjectOfType<CharacterCreatorCanvas>(true)) creator->SelectCreateCharacter(Index);
}

void GUICharacterPreset::Hover() {
  auto* loader = runtime().FindObjectOfType<GUICharacterPresetLoader>(true);
  if (loader && loader->Description) loader->Description->text = Description;
}

}  // namespace game
