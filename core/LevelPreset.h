#pragma once
// One playable world scene as the world list shows it.
#include <string>

#include "engine/scene/FieldCodec.h"

namespace game {

struct LevelPreset {
  std::string LevelName;  // shown to the player
  std::string Detail;     // description
  std::string SceneName;  // the engine scene to load
  eng::Sprite Icon;

  static void Describe(auto& t) {
    t.Field("LevelName", &LevelPreset::LevelName);
    t.Field("Detail", &LevelPreset::Detail);
    t.Field("SceneName", &LevelPreset::SceneName);
    t.Field("Icon", &LevelPreset::Icon);
  }
};

}  // namespace game
