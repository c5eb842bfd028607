#pragma once
// The crosshair detector of a first-person view: with automatic fire on it holds the trigger while an
// enemy is in the sights, and it says whether someone to talk to stands in front. The inventory raises
// its inventory-full flag here; the button panel clears it and shows the inventory-full notice.
#include "engine/physics/PhysicsTypes.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class FPSController;

class DetectarObjetos_Tesk : public eng::Behaviour {
 public:
  VK_COMPONENT(DetectarObjetos_Tesk)
  // How far in front someone counts as close enough to talk to.
  static constexpr float kTalkRange = 3.0f;

  eng::Ref<eng::GameObject> cameraTransform;  // the view the rays start from; the parent when unset
  eng::RaycastHit HitInfo;
  float rangetiro = 50.0f;
  eng::Ref<FPSController> fpsControle;
  bool Inventaryfull = false;
  bool Automatico = false;  // the fire-mode switch: the gun fires on its own at what it aims at
  bool NPCClose = false;    // someone to talk to is in front
  bool itemuse = false;     // the thing in hand is used, not fired

  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("cameraTransform", &DetectarObjetos_Tesk::cameraTransform);
    t.Field("rangetiro", &DetectarObjetos_Tesk::rangetiro);
    t.Field("Automatico", &DetectarObjetos_Tesk::Automatico);
  }

 private:
  bool OnPlayersDevice() const;
  bool holding_ = false;  // this detector holds the trigger
};

}  // namespace game
