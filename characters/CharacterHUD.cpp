/*
 * Draws the local body's state afresh from its current values on each OnGUI call, using the
 * components and skin that Start looked up, with DrwaIcon placing each row from the fill fraction
 * it is handed.
 */
#include "characters/CharacterHUD.h"

#include "characters/CharacterLiving.h"
#include "characters/CharacterSystem.h"
#include "core/MenuPieces.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Gui.h"

namespace game {

void CharacterHUD::Start() {
  character = gameObject().GetComponent<CharacterSystem>();
  living = gameObject().GetComponent<CharacterLiving>();
  // A skin given beforehand wins; otherwise skin 0 is copied, and hasSkin stays false if there is
  // none.
  if (!hasSkin) {
    if (auto* styles = runtime().FindObjectOfType<StyleManager>()) {
      if (const eng::ui::GuiSkin* skin = styles->GetSkin(0)) {
        Skin = *skin;
        hasSkin = true;
      }
    }
  }
}

void CharacterHUD::DrwaIcon(int pos, const eng::Sprite& icon, const std::string& text, float percent,
                            const eng::Sprite& bar) {
  auto* gui = runtime().GetModule<eng::ui::Gui>();
  if (!gui) return;
  const float h = static_cast<float>(gui->ScreenHeight());
  // Position 2 starts at 360, which puts its icon at 400 and its bar at 460.
  const float x = pos * kRowWidth;
  if (!icon.path.empty()) gui->DrawTexture({x + 40, h - 65, 50, 50}, icon);
  if (!Bg.path.empty() && !bar.path.empty()) {
    gui->DrawTexture({x + 100, h - 55, kBarWidth, 30}, Bg);
    gui->DrawTexture({x + 100, h - 55, percent * kBarWidth, 30}, bar);
  }
  // A copy, so the alignment and size set here leave the skin's own label style alone.
  eng::ui::GuiStyle style = gui->Skin().label;
  style.alignment = eng::ui::TextAnchor::MiddleLeft;
  style.fontSize = kFontSize;
  gui->Label({x + 110, h - 55, 200, 30}, text, style);
}

void CharacterHUD::OnGUI() {
  auto* gui = runtime().GetModule<eng::ui::Gui>();
  CharacterSystem* body = character.Get();
  // Only this device's own body shows its state here.
  if (!gui || !body || !body->IsMine) return;
  if (hasSkin) gui->SetSkin(&Skin);
  // A maximum of 0 gives an empty bar instead of a division by zero; 45 of 60 gives 0.75, a bar 75
  // wide.
  auto fill = [](float value, float max) { return max > 0.0f ? value / max : 0.0f; };
  DrwaIcon(0, Icon_HP, std::to_string(body->HP.Get()) + " %", fill(body->HP.Get(), body->HPmax), Bar_Health);
  if (CharacterLiving* needs = living.Get()) {
    DrwaIcon(1, Icon_Food, std::to_string(needs->Hungry.Get()) + " %", fill(needs->Hungry.Get(), needs->HungryMax),
             Bar_Food);
    DrwaIcon(2, Icon_Water, std::to_string(needs->Water.Get()) + " %", fill(needs->Water.Get(), needs->WaterMax),
             Bar_Water);
  }
  // Takes Skin off again so that it does not carry over to what is drawn next.
  if (hasSkin) gui->SetSkin(nullptr);
}

}  // namespace game
