/*
 * Shows one line of text over a world position and hides it again soon after the writes stop.
 * ShowInfo stores the text and the time, then places the panel and switches it on; LateUpdate
 * compares that time with kInfoSeconds and switches it off.
 */
#include "items/PlayerHUDCanvas.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Gui.h"
#include "engine/ui/RectTransform.h"

namespace game {

eng::GameObject* PlayerHUDCanvas::Panel() const {
  if (eng::GameObject* panel = InfoPanel.Get()) return panel;
  return Info ? &Info->gameObject() : nullptr;
}

void PlayerHUDCanvas::Start() { ShowLine(false); }

void PlayerHUDCanvas::ShowInfo(const std::string& text, const glm::vec3& worldPosition) {
  InfoLine = text;
  InfoPosition = worldPosition;
  InfoFrame = static_cast<int>(runtime().time().frameCount);
  timeInfo = runtime().time().time;
  isShowinfo = true;
  if (Info) Info->text = text;
  eng::GameObject* panel = Panel();
  auto* rect = panel ? panel->GetComponent<eng::ui::RectTransform>() : nullptr;
  // Without a RectTransform the line is not placed, but isShowinfo is already set, so LateUpdate
  // still activates the panel wherever it stands.
  if (!rect) return;
  // Placed from the canvas's middle, so the anchors sit there.
  rect->anchorMin = rect->anchorMax = glm::vec2(0.5f);
  rect->anchoredPosition = GetWorldSpaceUIposition(worldPosition);
  ShowLine(true);
}

glm::vec2 PlayerHUDCanvas::GetWorldSpaceUIposition(const glm::vec3& worldPosition) const {
  eng::Camera* camera = eng::Camera::Main(runtime());
  auto* gui = runtime().GetModule<eng::ui::Gui>();
  if (!camera) return glm::vec2(0.0f);
  const glm::vec2 screen = gui ? glm::vec2(gui->ScreenWidth(), gui->ScreenHeight())
                               : glm::vec2(eng::ui::Gui::kDefaultWidth, eng::ui::Gui::kDefaultHeight);
  const eng::ui::Canvas* canvas = eng::ui::Canvas::RootOf(gameObject());
  const glm::vec2 size = canvas ? canvas->Size(screen) : screen;
  const glm::vec3 viewport = camera->WorldToViewportPoint(worldPosition);
  // Behind the eye a viewport point mirrors; the line then keeps to the middle, and it never leaves
  // the screen.
  glm::vec2 v = viewport.z > 0.0f ? glm::vec2(viewport) : glm::vec2(0.5f);
  v = glm::clamp(v, glm::vec2(0.1f), glm::vec2(0.9f));
  // Moves the origin from the canvas's corner to its middle. On a 1920 by 1080 canvas, v = (0.75,
  // 0.5) gives (480, 0); a point off to the right is clamped to 0.9 and gives x = 768.
  return v * size - size * 0.5f;
}

void PlayerHUDCanvas::LateUpdate() {
  if (isShowinfo && runtime().time().time - timeInfo > kInfoSeconds) isShowinfo = false;
  ShowLine(isShowinfo);
}

void PlayerHUDCanvas::ShowLine(bool shown) {
  eng::GameObject* panel = Panel();
  // LateUpdate comes here every frame, so SetActive is called only when the state really changes.
  if (panel && panel->activeSelf() != shown) panel->SetActive(shown);
}

}  // namespace game
