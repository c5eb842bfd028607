#pragma once
// The status strip of the local player's own body: health, food and water, one row each along the
// bottom of the screen, with an icon, a bar filled by the value out of its maximum, and the raw value
// followed by " %". Other players' bodies draw nothing on this screen.
#include <string>

#include "engine/runtime/Runtime.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"
#include "engine/ui/GuiStyle.h"

namespace game {

class CharacterSystem;
class CharacterLiving;

class CharacterHUD : public eng::Behaviour {
 public:
  VK_COMPONENT(CharacterHUD)
  static constexpr float kRowWidth = 180.0f;
  static constexpr float kBarWidth = 100.0f;
  static constexpr int kFontSize = 22;

  eng::Ref<CharacterSystem> character;
  eng::Ref<CharacterLiving> living;
  eng::Sprite Icon_HP, Icon_Armor, Icon_Food, Icon_Water;
  eng::Sprite Bg;
  eng::Sprite Bar_Food, Bar_Water, Bar_Health;
  eng::ui::GuiSkin Skin;
  bool hasSkin = false;  // Skin was given (here or by the scene's style manager)

  // One row of the strip at position `pos` (0, 1, 2 from the left); `percent` fills the bar.
  void DrwaIcon(int pos, const eng::Sprite& icon, const std::string& text, float percent, const eng::Sprite& bar);

  void Start() override;
  void OnGUI() override;

  static void Describe(auto& t) {
    t.Field("Icon_HP", &CharacterHUD::Icon_HP);
    t.Field("Icon_Armor", &CharacterHUD::Icon_Armor);
    t.Field("Icon_Food", &CharacterHUD::Icon_Food);
    t.Field("Icon_Water", &CharacterHUD::Icon_Water);
    t.Field("Bg", &CharacterHUD::Bg);
    t.Field("Bar_Food", &CharacterHUD::Bar_Food);
    t.Field("Bar_Water", &CharacterHUD::Bar_Water);
    t.Field("Bar_Health", &CharacterHUD::Bar_Health);
    t.Field("Skin", &CharacterHUD::Skin);
    t.Field("hasSkin", &CharacterHUD::hasSkin);
  }
};

}  // namespace game
