#include "characters/PlayerView.h"

#include "characters/CharacterSystem.h"
#include "characters/FPSCamera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "items/ItemSticker.h"

namespace game {

void PlayerView::Awake() {
  if (!character) character = gameObject().GetComponent<CharacterSystem>();
  if (!FPSCamera) FPSCamera = gameObject().GetComponentInChildren<game::FPSCamera>(true);
}

namespace {

// A copy on a point that hides it (the body's copy of the item in the hands) stays hidden.
bool HiddenByPoint(eng::Transform* t) {
  for (; t; t = t->parent()) {
    if (auto* point = t->gameObject().GetComponent<ItemSticker>(); point && !point->IsVisible) return true;
  }
  return false;
}

}  // namespace

void PlayerView::ShowAll(bool shown) {
  for (const auto& obj : PlayerObjects) {
    if (!obj) continue;
    for (eng::Renderer* r : obj->GetComponentsInChildren<eng::Renderer>(true)) {
      r->SetEnabled(shown && !HiddenByPoint(&r->transform()));
    }
  }
}

void PlayerView::LateUpdate() {
  game::FPSCamera* cam = FPSCamera.Get();
  if (cam) cam->IsThirdView = ThirdView;
  CharacterSystem* body = character.Get();
  const bool own = body && body->IsMine;
  if (own && cam && cam->FirstPerson()) {
    ShowAll(false);
    cam->gameObject().SetActive(true);
    return;
  }
  ShowAll(true);
  // Nobody else sees this body's hands or looks through its camera.
  if (!ThirdView && cam) cam->gameObject().SetActive(false);
  if (!own && cam) cam->gameObject().SetActive(false);
}

}  // namespace game
