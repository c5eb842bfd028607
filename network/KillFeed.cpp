/*
 * Builds kill lines from a template and keeps them in badgeList, oldest first. Pushing a line
 * creates and stamps it; Update then places each line by its index and removes those past their
 * time, so the remaining lines move up.
 */
#include "network/KillFeed.h"

#include "engine/runtime/Runtime.h"
#include "engine/ui/RectTransform.h"

namespace game {

// The kill type is wrapped in colour markup: "Sun", "Palm" and "Sniper" give "Sun
// <color='#FF9900'>Sniper</color> Palm".
void GUIKillBadgeManager::PushKillText(const std::string& killer, const std::string& victim,
                                       const std::string& killtype) {
  PushText(killer + " <color='#FF9900'>" + killtype + "</color> " + victim);
}

void GUIKillBadgeManager::PushText(const std::string& text) {
  eng::GameObject* line = runtime().Instantiate(killBadge, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), &transform());
  auto* badge = line ? line->GetComponent<GUIKillBadge>() : nullptr;
  if (!badge) {
    // A copy without the badge component would never enter badgeList, so Update could not expire
    // it; it is removed at once.
    if (line) runtime().DestroyImmediate(line);
    runtime().log().Warning("GUIKillBadgeManager: the line template \"" + killBadge.name + "\" has no GUIKillBadge");
    return;
  }
  if (eng::ui::Text* label = badge->KillText.Get()) label->text = text;
  // Update measures the line's age from this game time, so it must be set before the line is
  // listed.
  badge->timeTemp = runtime().time().time;
  badgeList.emplace_back(badge);
}

void GUIKillBadgeManager::testText() { PushKillText("Sun", "Palm", "Sniper"); }

void GUIKillBadgeManager::Update() {
  eng::GameObject* prefab = killBadge.Get();
  auto* prefabRect = prefab ? prefab->GetComponent<eng::ui::RectTransform>() : nullptr;
  const float width = prefabRect ? prefabRect->Width() : 0.0f;
  const float height = prefabRect ? prefabRect->Height() : 0.0f;
  const glm::vec3 scale = prefab ? prefab->transform().localScale() : glm::vec3(1.0f);
  const double now = runtime().time().time;
  for (size_t i = 0; i < badgeList.size(); ++i) {
    GUIKillBadge* badge = badgeList[i].Get();
    if (!badge) {  // removed by someone else: its place goes to the next line
      badgeList.erase(badgeList.begin() + static_cast<std::ptrdiff_t>(i));
      // At index 0 this wraps the unsigned counter, and the loop's increment brings it back to 0,
      // so the line that moved into this slot is still visited.
      --i;
      continue;
    }
    if (auto* rect = badge->gameObject().GetComponent<eng::ui::RectTransform>()) {
      // Slots are spaced by the template's height, and each line is centred in its own height:
      // with both at 20, indexes 0 and 1 sit at -10 and -30.
      rect->anchoredPosition = {-0.5f * width, -(height * static_cast<float>(i) + 0.5f * rect->Height())};
    }
    badge->transform().SetLocalScale(scale);
    // With LifeTime 5, a line stamped at 10 is still kept at 15 and goes on the first update after
    // that.
    if (now - badge->timeTemp > LifeTime) {
      runtime().Destroy(&badge->gameObject());
      badgeList.erase(badgeList.begin() + static_cast<std::ptrdiff_t>(i));
      --i;
    }
  }
}

}  // namespace game
