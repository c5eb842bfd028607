#pragma once
// The row of preset tiles on the new-character panel: one tile per playable kind, centred in the view
// when they fit. A tile's click opens "NewCharacter" with its kind chosen; hovering shows its text.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace game {

class GUICharacterPresetLoader : public eng::Behaviour {
 public:
  VK_COMPONENT(GUICharacterPresetLoader)
  static constexpr float kGap = 5.0f;
  eng::Template CharacterPresetPrefab;
  eng::Ref<eng::ui::RectTransform> Canvas;
  eng::Ref<eng::ui::RectTransform> View;
  eng::Ref<eng::ui::Text> Description;

  void Start() override { Draw(); }
  void Draw();
  void ClearCanvas();

  static void Describe(auto& t) {
    t.Field("CharacterPresetPrefab", &GUICharacterPresetLoader::CharacterPresetPrefab);
    t.Field("Canvas", &GUICharacterPresetLoader::Canvas);
    t.Field("View", &GUICharacterPresetLoader::View);
    t.Field("Description", &GUICharacterPresetLoader::Description);
    t.Method("Draw", &GUICharacterPresetLoader::Draw);
  }
};

class GUICharacterPreset : public eng::Behaviour, public eng::ui::PointerEnterHandler {
 public:
  VK_COMPONENT(GUICharacterPreset)
  eng::Ref<eng::ui::Image> GUIImage;
  eng::Ref<eng::ui::Text> Name;
  std::string Description;
  int Index = 0;

  void Select();
  void Hover();
  void OnPointerEnter(eng::ui::PointerEventData&) override { Hover(); }

  static void Describe(auto& t) {
    t.Field("GUIImage", &GUICharacterPreset::GUIImage);
    t.Field("Name", &GUICharacterPreset::Name);
    t.Method("Select", &GUICharacterPreset::Select);
    t.Method("Hover", &GUICharacterPreset::Hover);
  }
};

}  // namespace game
