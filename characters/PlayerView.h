#pragma once
// Which view the body is seen in: first person shows the hands and hides the body's own parts from
// its player; third person (and every remote body) shows the body and hides the hands.
#include <vector>

#include "engine/runtime/Runtime.h"
#include "engine/scene/SubtreeStamp.h"
#include "engine/scene/Types.h"

namespace eng {
class Renderer;
}

namespace game {

class CharacterSystem;
class FPSCamera;
class ItemSticker;

class PlayerView : public eng::Behaviour {
 public:
  VK_COMPONENT(PlayerView)
  eng::Ref<game::FPSCamera> FPSCamera;
  std::vector<eng::Ref<eng::GameObject>> PlayerObjects;  // shown only in third person
  eng::Ref<CharacterSystem> character;
  bool ThirdView = false;

  void Awake() override;
  void LateUpdate() override;

  static void Describe(auto& t) {
    t.Field("FPSCamera", &PlayerView::FPSCamera);
    t.Field("PlayerObjects", &PlayerView::PlayerObjects);
    t.Field("ThirdView", &PlayerView::ThirdView);
  }

 private:
  void ShowAll(bool shown);
  // The renderers under PlayerObjects, gathered again only when something changed in their trees,
  // a part left its tree, or a point above one of them was shown or hidden.
  bool PartsStale() const;
  void GatherParts();

  struct Part {
    eng::Ref<eng::Renderer> renderer;
    const eng::Transform* root;  // the transform of the PlayerObjects entry it was found under
    bool hiddenByPoint;          // a copy on a point that hides it (the body's copy of the item in the hands)
  };
  struct PointSeen {
    eng::Ref<ItemSticker> point;
    bool visible;
  };
  std::vector<Part> parts_;
  std::vector<PointSeen> points_;  // every point above a part, as it was when gathered
  std::vector<eng::SubtreeStamp> roots_;    // PlayerObjects as they were when gathered
  bool gathered_ = false;
};

}  // namespace game
