/*
 * Shows where the held item would be placed and, on firing, requests it there. Update and OnAction
 * each cast their own ray through GoundPlacing, which returns the hit and leaves the snapping
 * area, if there is one, in objectToSnap. PlacedPosition, PlacedRotation and the preview read that
 * member, so GoundPlacing has to run before them for the same aim.
 */
#include "items/FPSItemPlacing.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "characters/CharacterSystem.h"
#include "characters/FPSController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "items/PlacingArea.h"

namespace game {

void FPSItemPlacing::Start() {
  FPSItemUsing::Start();
  if (ItemIndicator && !preplacingObject) {
    preplacingObject = runtime().Instantiate(ItemIndicator, transform().position(), ItemIndicator.Get()->transform().rotation());
    if (preplacingObject) preplacingObject->SetActive(false);
  }
}

void FPSItemPlacing::OnDestroy() {
  // The preview was instantiated without a parent, so it is destroyed here explicitly.
  if (preplacingObject) runtime().Destroy(preplacingObject.Get());
}

glm::quat FPSItemPlacing::LookAlong(const glm::vec3& normal) {
  const float length = glm::length(normal);
  // The negated comparison also catches a NaN length, which would pass a plain "length <= 1e-6f"
  // test. Such normals give the identity rotation instead of a division by zero.
  if (!(length > 1e-6f) || !std::isfinite(length)) return glm::quat(1, 0, 0, 0);
  const glm::vec3 n = normal / length;
  // Straight up or down, the object's own up points along the world's forward.
  const glm::vec3 up = std::abs(n.y) > 0.999f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
  // For n = (0, 1, 0) a world-up vector would be parallel to n and their cross product zero,
  // leaving no sideways axis; hence the other up vector.
  return glm::quatLookAtLH(n, up);
}

PlacingHit FPSItemPlacing::GoundPlacing() {
  PlacingHit result;
  // Cleared before the early returns, so a miss does not leave the area of an earlier ray behind.
  objectToSnap = nullptr;
  auto* world = runtime().GetModule<eng::PhysicsWorld>();
  FPSController* fps = fpsController.Get();
  if (!world || !fps) return result;
  std::vector<eng::RaycastHit> hits = world->RaycastAll(fps->AimOrigin(), fps->AimForward(), Ranged);
  // The loop returns at its first match, so this order makes the nearest accepting area win.
  eng::SortByDistance(hits);
  for (const eng::RaycastHit& hit : hits) {
    eng::Collider* collider = hit.collider.Get();
    PlacingArea* area = collider ? collider->gameObject().GetComponent<PlacingArea>() : nullptr;
    // Colliders without an accepting area are passed over and do not end the search.
    if (!area || !area->KeyPairChecker(KeyPair)) continue;
    if (area->Snap) objectToSnap = &area->gameObject();
    result.hit = true;
    result.point = hit.point;
    result.normal = hit.normal;
    result.distance = hit.distance;
    return result;
  }
  return result;
}

glm::vec3 FPSItemPlacing::PlacedPosition(const PlacingHit& hit) const {
  return objectToSnap ? objectToSnap->transform().position() : hit.point;
}

glm::quat FPSItemPlacing::PlacedRotation(const PlacingHit& hit) const {
  if (objectToSnap) return objectToSnap->transform().rotation();
  if (PlacingNormal) return LookAlong(hit.normal);
  return Item ? Item.Get()->transform().rotation() : glm::quat(1, 0, 0, 0);
}

void FPSItemPlacing::Update() {
  eng::GameObject* preview = preplacingObject.Get();
  if (!preview) return;
  const PlacingHit hit = GoundPlacing();
  if (!hit.hit) {
    if (preview->activeSelf()) preview->SetActive(false);
    return;
  }
  if (!preview->activeSelf()) preview->SetActive(true);
  if (objectToSnap) {
    preview->transform().SetPositionAndRotation(objectToSnap->transform().position(), objectToSnap->transform().rotation());
    return;
  }
  preview->transform().SetPosition(hit.point);
  if (PlacingNormal) preview->transform().SetRotation(LookAlong(hit.normal));
}

void FPSItemPlacing::OnAction() {
  // Aims afresh instead of reusing the preview's spot; a miss returns before UseUpOne, so no item
  // is spent.
  const PlacingHit hit = GoundPlacing();
  if (!hit.hit) return;
  CharacterSystem* body = character.Get();
  if (Item && body) {
    body->Command(&CharacterSystem::CmdRequestSpawnObject, PlacedPosition(hit), PlacedRotation(hit), ItemID,
                  std::string());
    if (audioSource && audioSource->IsActiveAndEnabled()) PlaySound(SoundPlaced);
  }
  UseUpOne();
}

}  // namespace game
