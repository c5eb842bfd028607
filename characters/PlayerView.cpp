#include "characters/PlayerView.h"

#include "characters/CharacterSystem.h"
#include "characters/FPSCamera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"

namespace game {

void PlayerView::Awake() {
  if (!character) character = gameObject().GetComponent<CharacterSystem>();
  if (!FPSCamera) FPSCamera = gameObject().GetComponentInChildren<game::FPSCamera>(true);
}

void PlayerView::ShowAll(bool shown) {
  for (const auto& obj : PlayerObjects) {
    if (!obj) continue;
    for (eng::Renderer* r : obj->GetComponentsInChildren<eng::Renderer>(true)) r->SetEnabled(shown);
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
