#pragma once
// Team death-match: no saves, no death screen and no automatic respawn. A player without a living
// character picks one of two teams on a pair of picture buttons: team 1 comes in at the spawn point
// numbered 0, team 2 at the one numbered 1. Only this device's own connector is used.
#include <cstdint>

#include "characters/DamageSeams.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"
#include "engine/ui/GuiStyle.h"

namespace game {

class PlayerConnector;

class DeathMatchMod : public eng::Behaviour, public TeamChoice {
 public:
  VK_COMPONENT(DeathMatchMod)
  static constexpr float kGroupWidth = 800.0f, kGroupHeight = 400.0f, kButtonWidth = 300.0f;

  eng::Sprite TeamA;
  eng::Sprite TeamB;
  eng::ui::GuiSkinAsset skin;
  eng::Ref<PlayerConnector> playerConnector;

  bool MayChooseTeam(uint8_t team) const override { return team == 1 || team == 2; }
  // Team 1 (`which` 0) or team 2 (`which` 1): the first character through the connector, else a
  // respawn of the dead one. False when nothing could be asked yet.
  bool ChooseTeam(int which);
  // The buttons show while there is no living character (after a dead one's respawn delay).
  bool ChoiceOpen() const;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnGUI() override;

  static void Describe(auto& t) {
    t.Field("TeamA", &DeathMatchMod::TeamA);
    t.Field("TeamB", &DeathMatchMod::TeamB);
    t.Field("skin", &DeathMatchMod::skin);
  }

 private:
  PlayerConnector* OwnConnector();
  eng::ui::GuiSkin* styleSkin_ = nullptr;
};

}  // namespace game
