#pragma once
// One playable kind of character: the networked template created in the world and how the menu shows it.
#include <string>

#include "engine/scene/FieldCodec.h"

namespace game {

struct CharacterPreset {
  eng::Template CharacterPrefab;  // the character template (its root carries the character system)
  eng::TextureAsset Icon;
  std::string Name;
  std::string Description;

  static void Describe(auto& t) {
    t.Field("CharacterPrefab", &CharacterPreset::CharacterPrefab);
    t.Field("Icon", &CharacterPreset::Icon);
    t.Field("Name", &CharacterPreset::Name);
    t.Field("Description", &CharacterPreset::Description);
  }
};

}  // namespace game
