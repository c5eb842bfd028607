#pragma once
// The shared environment of a game, on the one shared networked object: the felled trees' log
// (`TreesCutData`, written by the host) that every machine applies to its own forest.
#include <string>

#include "engine/net/NetworkBehaviour.h"
#include "engine/scene/Types.h"

namespace game {

class TreesManager;

class EnvironmentManager : public eng::net::NetworkBehaviour {
 public:
  VK_COMPONENT(EnvironmentManager)
  eng::Ref<TreesManager> Trees;
  eng::net::SyncVar<std::string> TreesCutData{""};

  // Host: publishes the log.
  void UpdateTrees(const std::string& text) { TreesCutData = text; }
  void OnTreesChanged(std::string text);

  void Start() override;
  // On every machine, late joiners included: the forest takes the host's log.
  void OnStartClient() override;

  static void Describe(auto& t) { eng::net::Sync(t, "TreesCutData", &EnvironmentManager::TreesCutData, 2u, &EnvironmentManager::OnTreesChanged); }

 private:
  TreesManager* FindTrees();
};

}  // namespace game
