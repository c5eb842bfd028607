#pragma once
// The shared world state on the game's networked object: the host's time of day, which every
// device's day-night cycle follows so all players see the same sky, and the felled trees' log
// (`TreesCutData`, written by the host), which every device applies to its own forest (see
// items/TreesManager.h; the trees' half is in EnvironmentTrees.cpp).
#include <string>

#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncVar.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class DayNightCycle;
class TreesManager;

class EnvironmentManager : public eng::net::NetworkBehaviour {
 public:
  VK_COMPONENT(EnvironmentManager)

  eng::Ref<DayNightCycle> dayNight;  // the scene's cycle, found when there is one
  eng::Ref<TreesManager> Trees;      // the scene's trees, found when there are some
  eng::net::SyncVar<float> dayTimeSync{0.0f};
  eng::net::SyncVar<std::string> TreesCutData{""};

  // Host: publishes the felled trees' log.
  void UpdateTrees(const std::string& text) { TreesCutData = text; }
  void OnTreesChanged(std::string text);

  void Update() override;
  // On every device, late joiners included: the forest takes the host's log.
  void OnStartClient() override;

  static void Describe(auto& t) {
    eng::net::Sync(t, "dayTimeSync", &EnvironmentManager::dayTimeSync, 1u);
    eng::net::Sync(t, "TreesCutData", &EnvironmentManager::TreesCutData, 2u, &EnvironmentManager::OnTreesChanged);
  }

 private:
  TreesManager* FindTrees();
};

}  // namespace game
