#pragma once
// The world list: one button row per world of the level manager, stacked downwards in its container.
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"
#include "engine/ui/RectTransform.h"

namespace game {

class GUILevelPresetsLoader : public eng::Behaviour {
 public:
  VK_COMPONENT(GUILevelPresetsLoader)

  eng::Template LevelPrefab;                 // one row; its height sets the spacing
  eng::Ref<eng::ui::RectTransform> Canvas;   // the list's container

  void Start() override { DrawGameLobby(); }
  // Rows 5 units apart, each 5 units in from the left; the container grows to hold them all.
  void DrawGameLobby();

  static void Describe(auto& t) {
    t.Field("LevelPrefab", &GUILevelPresetsLoader::LevelPrefab);
    t.Field("Canvas", &GUILevelPresetsLoader::Canvas);
    t.Method("DrawGameLobby", &GUILevelPresetsLoader::DrawGameLobby);
  }
};

}  // namespace game
