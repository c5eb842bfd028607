/*
 * Provides the demo scene's behaviours: a turning object, a frame count kept in the store, a
 * walking eye and a line of help text. The runtime drives each through Start, Update or OnGUI, and
 * they don't call one another; what they need comes from the runtime's input, store, log and
 * interface. The walking eye has the only real state, its yaw and pitch, and gives way as soon as
 * the device's player has a first-person body.
 */
#include "app/DemoComponents.h"

#include <algorithm>

#include "characters/CharacterSystem.h"
#include "characters/FPSController.h"
#include "core/GameMenu.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/runtime/MathUtil.h"
#include "engine/scene/GameObject.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Gui.h"

namespace app {

void Spin::Update() { transform().Rotate({0.0f, DegreesPerSecond * runtime().time().deltaTime, 0.0f}); }

void FrameCounter::Start() {
  runtime().log().Info("demo: " + std::to_string(runtime().store().GetInt(Key, 0)) + " frames seen before");
}

void FrameCounter::Update() { runtime().store().SetInt(Key, runtime().store().GetInt(Key, 0) + 1); }

void DemoWalker::Update() {
  auto* input = runtime().GetModule<eng::Input>();
  if (!input) return;
  // A player's own first-person body takes the keys; the eye only stands behind it, and without
  // its collider, so the player does not bump into a body nobody sees.
  auto* eyeBody = gameObject().GetComponent<eng::CharacterController>();
  for (game::FPSController* fps : runtime().FindObjectsOfType<game::FPSController>()) {
    if (fps->character && fps->character->IsMine) {
      if (eyeBody && eyeBody->enabled()) eyeBody->SetEnabled(false);
      return;
    }
  }
  // Reached only while no such body exists, so the eye gets its collider back once the player's
  // body is gone.
  if (eyeBody && !eyeBody->enabled()) eyeBody->SetEnabled(true);
  if (!started_) {
    glm::vec3 e = transform().eulerAngles();
    // Brings the scene's pitch into the signed range the clamp below expects: 350 becomes -10,
    // where an unconverted 350 would snap to 85.
    pitch_ = e.x > 180.0f ? e.x - 360.0f : e.x;
    yaw_ = e.y;
    started_ = true;
  }
  // The pause menu owns Escape where the world has one; a click does not lock while it is open.
  const bool paused = game::PauseMenuOpen(runtime());
  const bool hasPauseMenu = runtime().FindObjectOfType<game::GameMenu>() != nullptr;
  if (!hasPauseMenu && input->GetKeyDown(eng::Key::Escape)) input->SetPointerLocked(false);
  if (!paused && input->GetButtonDown("Fire1")) input->SetPointerLocked(true);
  if (input->PointerLocked()) {
    yaw_ += input->GetAxis("Mouse X") * LookDegreesPerUnit;
    pitch_ = std::clamp(pitch_ - input->GetAxis("Mouse Y") * LookDegreesPerUnit, -85.0f, 85.0f);
  }
  transform().SetRotation(eng::math::Euler(pitch_, yaw_, 0.0f));

  // Walking follows yaw alone, so looking up or down neither slows the step nor tilts it off the
  // ground.
  const glm::quat heading = eng::math::Euler(0.0f, yaw_, 0.0f);
  glm::vec3 move = heading * glm::vec3(input->GetAxis("Horizontal"), 0.0f, input->GetAxis("Vertical"));
  // Caps diagonals, where (1, 1) would be 1.41 times as fast, yet keeps shorter input for slower
  // walking.
  if (glm::length(move) > 1.0f) move = glm::normalize(move);
  const float speed = input->GetKey(eng::Key::LeftShift) ? RunSpeed : WalkSpeed;
  const glm::vec3 step = move * speed * runtime().time().deltaTime;
  if (eyeBody) {
    // The downward part is a steady speed that doesn't build up: a frame of 0.02 s asks for about
    // 0.196 down.
    eyeBody->Move(step + glm::vec3(0.0f, -9.81f * runtime().time().deltaTime, 0.0f));
  } else {
    transform().SetPosition(transform().position() + step);
  }
}

void DemoHint::OnGUI() {
  auto* gui = runtime().GetModule<eng::ui::Gui>();
  if (!gui) return;
  gui->Label({16, 12, static_cast<float>(gui->ScreenWidth()) - 32, 28}, Text);
}

void RegisterDemoComponents() {
  eng::RegisterType<DemoHint>();
  eng::RegisterType<Spin>();
  eng::RegisterType<DemoWalker>();
  eng::RegisterType<FrameCounter>();
}

}  // namespace app
