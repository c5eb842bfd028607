/*
 * Fills a world button from its preset and passes the preset's scene name to the main menu when
 * pressed.
 */
#include "core/GUILevelPresetSelector.h"

#include "core/MainMenuManager.h"
#include "engine/runtime/Runtime.h"

namespace game {

// Level must be set before this runs; GUILevelPresetsLoader assigns it right after creating the
// row.
void GUILevelPresetSelector::Start() {
  if (Icon && !Level.Icon.empty()) Icon->sprite = Level.Icon;
  if (Name && !Level.LevelName.empty()) Name->text = Level.LevelName;
  if (Detail && !Level.Detail.empty()) Detail->text = Level.Detail;
}

void GUILevelPresetSelector::Select() {
  if (Level.SceneName.empty()) return;
  auto* menu = runtime().FindObjectOfType<MainMenuManager>();
  if (!menu) return;
  menu->LevelSelected(Level.SceneName);
  menu->OpenPreviousPanel();
}

}  // namespace game
