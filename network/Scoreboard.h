#pragma once
// The scoreboard: a header row per named team and a row per player under it (players of the empty
// team come without a header), drawn from the shared player list each time the board is shown. A
// team header is spaced by the header template's height, a player row by the row template's.
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "network/PlayerData.h"

namespace game {

class GUIScoreBar : public eng::Behaviour {
 public:
  VK_COMPONENT(GUIScoreBar)
  eng::Ref<eng::ui::Text> Name;
  eng::Ref<eng::ui::Text> Kills;
  eng::Ref<eng::ui::Text> Deads;
  PlayerData Player;

  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("Name", &GUIScoreBar::Name);
    t.Field("Kills", &GUIScoreBar::Kills);
    t.Field("Deads", &GUIScoreBar::Deads);
  }
};

class GUITeamBar : public eng::Behaviour {
 public:
  VK_COMPONENT(GUITeamBar)
  eng::Ref<eng::ui::Text> TeamName;
  static void Describe(auto& t) { t.Field("TeamName", &GUITeamBar::TeamName); }
};

class GUIScoreBarLoader : public eng::Behaviour {
 public:
  VK_COMPONENT(GUIScoreBarLoader)
  eng::Ref<eng::ui::RectTransform> Canvas;
  eng::Template GUIScorePrefab;
  eng::Template GUITeamPrefab;

  void OnEnable() override { DrawScoreboard(); }
  void DrawScoreboard();

  static void Describe(auto& t) {
    t.Field("Canvas", &GUIScoreBarLoader::Canvas);
    t.Field("GUIScorePrefab", &GUIScoreBarLoader::GUIScorePrefab);
    t.Field("GUITeamPrefab", &GUIScoreBarLoader::GUITeamPrefab);
    t.Method("DrawScoreboard", &GUIScoreBarLoader::DrawScoreboard);
  }
};

// Shows Board while the score manager's Toggle is on (Tab flips it).
class ScoreboardSwitch : public eng::Behaviour {
 public:
  VK_COMPONENT(ScoreboardSwitch)
  eng::Ref<eng::GameObject> Board;
  void Update() override;
  static void Describe(auto& t) { t.Field("Board", &ScoreboardSwitch::Board); }
};

}  // namespace game
