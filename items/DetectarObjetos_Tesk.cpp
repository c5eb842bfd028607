/*
 * Casts rays from the view on the player's own device and turns what they meet into trigger
 * presses and a talk flag. Start looks up the view, the controller and the inventory through the
 * parents, and Update works from the first two. holding_ carries over between frames whether this
 * detector is pressing, so that it releases only after a press of its own.
 */
#include "items/DetectarObjetos_Tesk.h"

#include "characters/CharacterSystem.h"
#include "characters/FPSController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "items/CharacterInventory.h"

namespace game {

void DetectarObjetos_Tesk::Start() {
  Inventaryfull = false;
  if (!cameraTransform) {
    if (eng::Transform* parent = transform().parent()) cameraTransform = &parent->gameObject();
  }
  if (!fpsControle) fpsControle = gameObject().GetComponentInParent<FPSController>();
  // The body's inventory raises its full flag on this view's detector.
  if (auto* inventory = gameObject().GetComponentInParent<CharacterInventory>(); inventory && !inventory->FPSITENS) {
    inventory->FPSITENS = this;
  }
}

bool DetectarObjetos_Tesk::OnPlayersDevice() const {
  auto* body = gameObject().GetComponentInParent<CharacterSystem>();
  // A detector with no CharacterSystem above it counts as being on the player's device.
  return !body || body->IsMine;
}

void DetectarObjetos_Tesk::Update() {
  auto* physics = runtime().GetModule<eng::PhysicsWorld>();
  eng::GameObject* eye = cameraTransform.Get();
  if (!physics || !eye || !OnPlayersDevice()) return;
  const glm::vec3 origin = eye->transform().position();
  const glm::vec3 forward = eye->transform().forward();
  if (Automatico && !itemuse) {
    if (physics->Raycast(origin, forward, &HitInfo, rangetiro)) {
      eng::GameObject* hit = HitInfo.gameObject.Get();
      if (hit) runtime().log().Debug(hit->name);
      const bool enemy = hit && hit->CompareTag("Enemy");
      // Held every frame the enemy stays in the sights, as a held button is.
      if (FPSController* fps = fpsControle.Get(); fps && (enemy || holding_)) fps->Trigger1(enemy);
      // Set after the call above, so the first frame off the enemy still sees the old value and
      // sends one Trigger1(false).
      holding_ = enemy;
    } else if (holding_) {
      if (FPSController* fps = fpsControle.Get()) fps->Trigger1(false);
      holding_ = false;
    }
  } else if (holding_) {
    // Reached when Automatico goes off or itemuse comes on in mid-hold: the trigger is let go
    // once.
    if (FPSController* fps = fpsControle.Get()) fps->Trigger1(false);
    holding_ = false;
  }
  eng::RaycastHit talk;
  NPCClose = physics->Raycast(origin, forward, &talk, kTalkRange) && talk.gameObject && talk.gameObject->CompareTag("NPC");
}

}  // namespace game
