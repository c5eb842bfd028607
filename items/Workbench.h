#pragma once
// A workbench in the world: the local player who takes it (the interact key while looking at it)
// opens the crafting screen, which closes again once the player walks away or dies.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class Workbench : public eng::Behaviour {
 public:
  VK_COMPONENT(Workbench)
  std::string Panel = "Craft";
  float DistanceLimit = 3.5f;
  std::string ActiveText = "Workbench";

  // The interaction ray of a body on its own device.
  void PickupLocal(eng::Ref<eng::GameObject> who);
  // The crosshair rests on it.
  void GetInfo();
  void Update() override;

  static void Describe(auto& t) {
    t.Field("Panel", &Workbench::Panel);
    t.Field("DistanceLimit", &Workbench::DistanceLimit);
    t.Field("ActiveText", &Workbench::ActiveText);
    t.Method("PickupLocal", &Workbench::PickupLocal);
    t.Method("GetInfo", &Workbench::GetInfo);
  }

 private:
  void SetPanel(bool open);
  bool open_ = false;
};

}  // namespace game
