/*
 * Shows the remembered world's icon and hands out interface skins by index.
 */
#include "core/MenuPieces.h"

#include "core/LevelManager.h"
#include "core/MainMenuManager.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Image.h"

namespace game {

void LevelShow_Tesk::OnEnable() {
  LevelManager* levels = Level.Get();
  eng::ui::Image* picture = icon.Get();
  if (!levels || !picture) return;
  const std::string stored = runtime().store().GetString(MainMenuManager::kStartSceneKey);
  for (const LevelPreset& preset : levels->LevelPresets) {
    // Without a match the picture keeps the sprite it had.
    if (preset.SceneName == stored) picture->sprite = preset.Icon;
  }
}

const eng::ui::GuiSkin* StyleManager::GetSkin(int i) const {
  // With three skins, -1 gives the first, 2 the last and 3 null; an empty list gives null even for
  // 0.
  if (i < 0) i = 0;
  return i < static_cast<int>(Skins.size()) ? &Skins[static_cast<size_t>(i)] : nullptr;
}

}  // namespace game
