#include "core/GUILevelPresetSelector.h"

namespace game {

void GUILevelPresetSelector::Start() {
  if (Icon && !Level.Icon.empty()) Icon->sprite = Level.Icon;
  if (Name && !Level.LevelName.empty()) Name->text = Level.LevelName;
  if (Detail && !Level.Detail.empty()) Detail->text = Level.Detail;
}

void GUILevelPresetSelector::Select() {
  if (Level.SceneName.empty()) return;
  // Choosing the world goes to the main menu (remember it, go back to the previous panel); the menu
  // is not part of the build yet, so without one nothing happens, as in a scene that has no menu.
}

}  // namespace game
