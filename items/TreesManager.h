#pragma once
// The terrain's trees as a resource: hits from any attack wear a tree down on the host, a felled tree
// drops wood and goes, and after ResetTime every tree grows back.
//
// The removal log names each felled tree by its place in the scene's original tree list (a key that
// never changes), and every machine, the host included, builds its forest by taking the felled trees
// out of a copy of that original list. The log travels as text ("12,40,7,") in the shared
// environment object's TreesCutData, so a late joiner gets the whole log with it.
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "characters/DamagePackage.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Terrain.h"
#include "engine/scene/Types.h"

namespace game {

class EnvironmentManager;

// The hit points of one tree that has been hit; `index` is the tree's key.
struct TreeLogger {
  int index = 0;
  int HP = 0;
  static void Describe(auto& t) {
    t.Field("index", &TreeLogger::index);
    t.Field("HP", &TreeLogger::HP);
  }
};

class TreesManager : public eng::Behaviour {
 public:
  VK_COMPONENT(TreesManager)
  int TreeHP = 200;
  std::vector<int> DropNum;
  std::vector<float> ChanceDrop;
  float DropArea = 3.0f;
  eng::Ref<eng::Terrain> terrain;
  float BlastArea = 0.5f;
  std::vector<eng::Template> WoodDrop;
  std::vector<eng::Template> DropNoChance;
  float ResetTime = 600.0f;
  std::vector<int> RemovedIndexList;  // keys of the felled trees, in the order they fell
  std::vector<TreeLogger> Loggers;
  std::vector<eng::TreeInstance> treesBackup;
  bool hited = false;
  double timeTemp = 0.0;

  void OnHit(const DamagePackage& package);
  void Cuttree(const glm::vec3& position, int damage);
  void ResetTrees();
  std::string GetRemovedTrees() const;
  void UpdateRemovedTrees(const std::string& text) { OnTreesChanged(text); }
  void RemoveATrees(int index);
  void Drop(const glm::vec3& position, int TreeIndex);
  void SendARemovedTree(int index);
  // The log arrived (or changed): rebuild the forest from the original trees.
  void OnTreesChanged(const std::string& text);
  // The shared environment object started on this machine: the host publishes its log, a client
  // takes the host's.
  void OnClientStart();

  // Keys of the trees standing now, in the terrain's list order.
  const std::vector<int>& StandingKeys() const { return standingKeys_; }

  void Start() override;
  void Update() override;
  void OnApplicationQuit() override;

  static void Describe(auto& t) {
    t.Field("TreeHP", &TreesManager::TreeHP);
    t.Field("DropNum", &TreesManager::DropNum);
    t.Field("ChanceDrop", &TreesManager::ChanceDrop);
    t.Field("DropArea", &TreesManager::DropArea);
    t.Field("terrain", &TreesManager::terrain);
    t.Field("BlastArea", &TreesManager::BlastArea);
    t.Field("WoodDrop", &TreesManager::WoodDrop);
    t.Field("DropNoChance", &TreesManager::DropNoChance);
    t.Field("ResetTime", &TreesManager::ResetTime);
    t.Method("OnHit", &TreesManager::OnHit);
  }

 private:
  bool IsServer() const;
  EnvironmentManager* Environment() const;
  // Finds the terrain and keeps its trees as they were at the start (once).
  bool EnsureBackup();
  void Rebuild();

  bool backupTaken_ = false;
  std::vector<int> standingKeys_;
  std::string cutData_;
};

// On each tree a terrain plants: a hit on the tree is a hit on the terrain's trees.
class TreeHitRelay : public eng::Behaviour {
 public:
  VK_COMPONENT(TreeHitRelay)
  void OnHit(const DamagePackage& package);
  static void Describe(auto& t) { t.Method("OnHit", &TreeHitRelay::OnHit); }
};

}  // namespace game
