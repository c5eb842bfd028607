/*
 * Decides late in each frame whether the body's renderers show and whether the first-person camera
 * object is active. LateUpdate makes the choice and ShowAll applies it to a cached list of
 * renderers, which GatherParts rebuilds whenever PartsStale finds that it no longer fits the
 * scene.
 */
#include "characters/PlayerView.h"

#include <algorithm>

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

bool PlayerView::PartsStale() const {
  if (!gathered_ || roots_.size() != PlayerObjects.size()) return true;
  for (size_t i = 0; i < PlayerObjects.size(); ++i) {
    eng::GameObject* obj = PlayerObjects[i].Get();
    if (!roots_[i].Matches(obj)) return true;
  }
  // A part moved out of its tree stamps only the tree it joined.
  for (const Part& part : parts_) {
    const eng::Renderer* r = part.renderer.Get();
    if (!r) return true;
    // Climbs to the root the part was found under; running out of parents means it hangs elsewhere
    // now. The root pointer is only compared, never followed.
    const eng::Transform* t = &r->transform();
    while (t && t != part.root) t = t->parent();
    if (!t) return true;
  }
  for (const PointSeen& seen : points_) {
    const ItemSticker* point = seen.point.Get();
    if (!point || point->IsVisible != seen.visible) return true;
  }
  return false;
}

void PlayerView::GatherParts() {
  parts_.clear();
  points_.clear();
  roots_.clear();
  gathered_ = true;
  for (const auto& obj : PlayerObjects) {
    roots_.push_back(eng::SubtreeStamp::Of(obj.Get()));
    if (!obj) continue;
    for (eng::Renderer* r : obj->GetComponentsInChildren<eng::Renderer>(true)) {
      bool hidden = false;
      // The climb goes on past the PlayerObjects entry to the top of the scene, and one hidden
      // point anywhere on the way hides the part.
      for (eng::Transform* t = &r->transform(); t; t = t->parent()) {
        ItemSticker* point = t->gameObject().GetComponent<ItemSticker>();
        if (!point) continue;
        const bool known = std::any_of(points_.begin(), points_.end(), [&](const PointSeen& p) { return p.point.Get() == point; });
        if (!known) points_.push_back({eng::Ref<ItemSticker>(point), point->IsVisible});
        hidden = hidden || !point->IsVisible;
      }
      parts_.push_back({eng::Ref<eng::Renderer>(r), &obj->transform(), hidden});
    }
  }
}

void PlayerView::ShowAll(bool shown) {
  if (PartsStale()) GatherParts();
  // Needs no null check, because a renderer that is gone makes PartsStale true and the list is
  // rebuilt first.
  for (const Part& part : parts_) part.renderer.Get()->SetEnabled(shown && !part.hiddenByPoint);
}

void PlayerView::LateUpdate() {
  game::FPSCamera* cam = FPSCamera.Get();
  // Passed on before FirstPerson() is asked, so the camera already holds this frame's setting.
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
  // Past the early return, only the player's own body with ThirdView set leaves the camera object
  // as it was.
  if (!own && cam) cam->gameObject().SetActive(false);
}

}  // namespace game
