// The felled trees' half of the shared environment.
#include "network/EnvironmentManager.h"

#include "engine/scene/GameObject.h"
#include "items/TreesManager.h"

namespace game {

TreesManager* EnvironmentManager::FindTrees() {
  // Looked up again while the reference is empty, so trees that appear later are found.
  if (!Trees) Trees = runtime().FindObjectOfType<TreesManager>();
  return Trees.Get();
}

void EnvironmentManager::OnStartClient() {
  if (TreesManager* trees = FindTrees()) trees->OnClientStart();
}

void EnvironmentManager::OnTreesChanged(std::string text) {
  // Stored before the lookup, so the log is kept even without trees.
  TreesCutData = text;
  if (TreesManager* trees = FindTrees()) trees->OnTreesChanged(text);
}

}  // namespace game
