#pragma once
// Small pieces of the menu: the remembered world's picture (LevelShow_Tesk) and the list of interface
// skins (StyleManager).
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"
#include "engine/ui/GuiStyle.h"

namespace eng::ui {
class Image;
}

namespace game {

class LevelManager;

// Whenever enabled: the icon of the world stored under "StartScene" (the last match of the list).
class LevelShow_Tesk : public eng::Behaviour {
 public:
  VK_COMPONENT(LevelShow_Tesk)
  eng::Ref<LevelManager> Level;
  eng::Ref<eng::ui::Image> icon;
  void OnEnable() override;
  static void Describe(auto& t) {
    t.Field("Level", &LevelShow_Tesk::Level);
    t.Field("icon", &LevelShow_Tesk::icon);
  }
};

class StyleManager : public eng::Behaviour {
 public:
  VK_COMPONENT(StyleManager)
  std::vector<eng::ui::GuiSkin> Skins;
  // A negative index counts as 0; none past the end.
  const eng::ui::GuiSkin* GetSkin(int i) const;
  static void Describe(auto& t) { t.Field("Skins", &StyleManager::Skins); }
};

}  // namespace game
