/*
 * Rebuilds the world list from the level manager's presets, giving each row its preset, which the
 * row's selector then displays.
 */
#include "core/GUILevelPresetsLoader.h"

#include "core/GUILevelPresetSelector.h"
#include "core/LevelManager.h"
#include "core/Quarnel.h"
#include "engine/runtime/Runtime.h"

namespace game {

void GUILevelPresetsLoader::DrawGameLobby() {
  LevelManager* levels = Quarnel(runtime()).levelManager.Get();
  eng::GameObject* prefab = LevelPrefab.Get();
  if (!Canvas || !prefab || !levels) return;
  auto* prefabRect = prefab->GetComponent<eng::ui::RectTransform>();
  // The spacing comes from the template's height, so a template without a rectangle ends the call
  // here, before the existing rows are destroyed.
  if (!prefabRect) {
    runtime().log().Warning("GUILevelPresetsLoader: the row template \"" + LevelPrefab.name + "\" is not an interface rectangle");
    return;
  }
  eng::Transform& container = Canvas->transform();
  for (eng::Transform* row : container.children()) runtime().Destroy(&row->gameObject());

  // A row 40 high gives a step of 45: rows sit at 0, -45 and -90, and three worlds make the
  // container 135 high.
  const float step = prefabRect->Height() + 5.0f;
  const glm::vec3 scale = prefab->transform().localScale();
  int i = 0;
  for (const LevelPreset& preset : levels->LevelPresets) {
    eng::GameObject* row = runtime().Instantiate(LevelPrefab, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), &container);
    if (!row) break;
    if (auto* rect = row->GetComponent<eng::ui::RectTransform>()) rect->anchoredPosition = {5.0f, -step * i};
    row->transform().SetLocalScale(scale);
    if (auto* selector = row->GetComponent<GUILevelPresetSelector>()) selector->Level = preset;
    ++i;
  }
  Canvas->SetHeight(step * static_cast<float>(levels->LevelPresets.size()));
}

}  // namespace game
