/*
 * Draws the aiming cross at the centre of the screen, and a larger reddish one over it while a hit
 * is being shown. Start looks up the FPSController on the root object once, and each OnGUI pass
 * reads the owner and zoom state through it, drawing nothing if it is absent.
 */
#include "characters/Crosshair.h"

#include "characters/CharacterSystem.h"
#include "characters/FPSController.h"
#include "characters/MouseLock.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Gui.h"

namespace game {

namespace {

void DrawCross(eng::ui::Gui& gui, float cx, float cy, float size, const eng::Sprite& image, const eng::Color& color) {
  gui.SetColor(color);
  if (!image.path.empty()) {
    gui.DrawTexture({cx - size / 2, cy - size / 2, size, size}, image);
  } else {
    // No picture: four plain bars round a gap.
    const eng::Sprite bar{"builtin:white"};
    // With size 60 the gap is 10 and each arm 20, so the left bar spans cx-30 to cx-10 and the
    // right one cx+10 to cx+30.
    const float t = 2.0f, gap = size / 6;
    const float arm = size / 2 - gap;
    gui.DrawTexture({cx - size / 2, cy - t / 2, arm, t}, bar);
    gui.DrawTexture({cx + gap, cy - t / 2, arm, t}, bar);
    gui.DrawTexture({cx - t / 2, cy - size / 2, t, arm}, bar);
    gui.DrawTexture({cx - t / 2, cy + gap, t, arm}, bar);
  }
  // Back to white, or later drawing would keep this tint.
  gui.SetColor(eng::Color{1, 1, 1, 1});
}

}  // namespace

void Crosshair::Start() {
  fpsController = transform().root().gameObject().GetComponent<FPSController>();
}

void Crosshair::OnGUI() {
  auto* gui = runtime().GetModule<eng::ui::Gui>();
  FPSController* fps = fpsController.Get();
  // Only the local player's hands draw on this screen.
  if (!gui || !fps || !fps->character || !fps->character->IsMine) return;
  if (MouseLock::PointerHeld(runtime())) return;  // a screen worked with the pointer is over the world
  const float cx = gui->ScreenWidth() * 0.5f, cy = gui->ScreenHeight() * 0.5f;
  DrawCross(*gui, cx, cy, Size, fps->zooming ? CrosshairZoomImg : CrosshairImg, eng::Color{1, 1, 1, 0.9f});
  if (ShowingHit()) DrawCross(*gui, cx, cy, Size * 1.5f, CrosshairHit, eng::Color{1, 0.15f, 0.1f, 1});
}

}  // namespace game
