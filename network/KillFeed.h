#pragma once
// The kill feed: one short-lived line per player death, "killer <kill type> victim" with the kill
// type in orange, stacked downwards under the manager; each line goes LifeTime seconds after it came.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"
#include "engine/ui/Text.h"

namespace game {

class GUIKillBadge : public eng::Behaviour {
 public:
  VK_COMPONENT(GUIKillBadge)
  eng::Ref<eng::ui::Text> KillText;
  double timeTemp = 0.0;  // when it was shown

  static void Describe(auto& t) { t.Field("KillText", &GUIKillBadge::KillText); }
};

class GUIKillBadgeManager : public eng::Behaviour {
 public:
  VK_COMPONENT(GUIKillBadgeManager)

  eng::Template killBadge;
  float LifeTime = 5.0f;
  std::vector<eng::Ref<GUIKillBadge>> badgeList;
  float TempoVivo = 0.0f;

  void PushKillText(const std::string& killer, const std::string& victim, const std::string& killtype);
  void PushText(const std::string& text);
  void testText();

  void Update() override;

  static void Describe(auto& t) {
    t.Field("killBadge", &GUIKillBadgeManager::killBadge);
    t.Field("LifeTime", &GUIKillBadgeManager::LifeTime);
    t.Method("testText", &GUIKillBadgeManager::testText);
  }
};

}  // namespace game
