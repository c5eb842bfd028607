#pragma once
// One button of the world list: shows its world and, when pressed, makes it the world to play.
#include "core/LevelPreset.h"
#include "engine/scene/Component.h"
#include "engine/scene/Types.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

class GUILevelPresetSelector : public eng::Behaviour {
 public:
  VK_COMPONENT(GUILevelPresetSelector)

  LevelPreset Level;
  eng::Ref<eng::ui::Image> Icon;
  eng::Ref<eng::ui::Text> Name;
  eng::Ref<eng::ui::Text> Detail;

  // Shows the world's icon, name and detail, each where both the element and the value exist.
  void Start() override;
  // Bound to the button.
  void Select();

  static void Describe(auto& t) {
    t.Field("Level", &GUILevelPresetSelector::Level);
    t.Field("Icon", &GUILevelPresetSelector::Icon);
    t.Field("Name", &GUILevelPresetSelector::Name);
    t.Field("Detail", &GUILevelPresetSelector::Detail);
    t.Method("Select", &GUILevelPresetSelector::Select);
  }
};

}  // namespace game
