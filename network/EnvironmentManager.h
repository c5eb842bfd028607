#pragma once
// The shared world state on the game's networked object: the felled trees' log (`TreesCutData`,
// written by the host), which every device applies to its own forest (see items/TreesManager.h).
// The trees' half is in EnvironmentTrees.cpp.
#include <string>

#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncVar.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class TreesManager;

class EnvironmentManager : public eng::net::NetworkBehaviour {
 public:
  VK_COMPONENT(EnvironmentManager)

  eng::Ref<TreesManager> Trees;  // the scene's trees, found when there are some
  eng::net::SyncVar<std::string> TreesCutData{""};

  // Host: publishes the log.
  void UpdateTrees(const std::string& text) { TreesCutData = text; }
  void OnTreesChanged(std::string text);
  // On every device, late joiners included: the forest takes the host's log.
  void OnStartClient() override;

  static void Describe(auto& t) {
    eng::net::Sync(t, "TreesCutData", &EnvironmentManager::TreesCutData, 2u, &EnvironmentManager::OnTreesChanged);
  }

 private:
  TreesManager* FindTrees();
};

}  // namespace game
