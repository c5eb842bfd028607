#pragma once
// The shared world state on the game's networked object: the host's time of day, which every
// device's day-night cycle follows so all players see the same sky.
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncVar.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class DayNightCycle;

class EnvironmentManager : public eng::net::NetworkBehaviour {
 public:
  VK_COMPONENT(EnvironmentManager)

  eng::Ref<DayNightCycle> dayNight;  // the scene's cycle, found when there is one
  eng::net::SyncVar<float> dayTimeSync{0.0f};

  void Update() override;

  static void Describe(auto& t) { eng::net::Sync(t, "dayTimeSync", &EnvironmentManager::dayTimeSync, 1u); }
};

}  // namespace game
