/*
 * Wears down, fells and regrows the terrain's trees from a list of removed keys. On the host a hit
 * goes through OnHit and Cuttree, which drops wood, logs the key and publishes the log through the
 * environment object; a client gets the same log as text in OnTreesChanged. Both ends meet in
 * Rebuild, which replaces the terrain's list with the original trees minus the logged ones. A key
 * is an index into treesBackup, so that copy has to be taken before the terrain's list is first
 * replaced.
 */
#include "items/TreesManager.h"

#include <algorithm>

#include "core/Quarnel.h"
#include "engine/net/NetworkSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/runtime/Format.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "items/ItemData.h"
#include "network/EnvironmentManager.h"
#include "network/GameNetwork.h"
#include "network/NetworkSyncObject.h"

namespace game {

bool TreesManager::IsServer() const {
  auto* net = runtime().GetModule<eng::net::NetworkSystem>();
  return net && net->isServer();
}

EnvironmentManager* TreesManager::Environment() const {
  NetworkSyncObject* shared = Quarnel(runtime()).NetworkGameplay.Get();
  if (auto* env = shared ? shared->gameObject().GetComponent<EnvironmentManager>() : nullptr) return env;
  // The shared object may not have taken its place in the registry yet.
  return runtime().FindObjectOfType<EnvironmentManager>();
}

// Rebuild and Cuttree call this first, so the copy exists even if a hit or a log arrives before
// Start. While no terrain is found it returns false and the next call tries again.
bool TreesManager::EnsureBackup() {
  if (!terrain) terrain = runtime().FindObjectOfType<eng::Terrain>();
  if (!terrain) return false;
  if (!backupTaken_) {
    treesBackup = terrain->treeInstances();
    standingKeys_.clear();
    for (size_t i = 0; i < treesBackup.size(); ++i) standingKeys_.push_back(static_cast<int>(i));
    backupTaken_ = true;
  }
  return true;
}

void TreesManager::Start() {
  EnsureBackup();
  timeTemp = runtime().time().time;
  // The shared object may have come before this scene object started.
  if (!IsServer()) {
    if (EnvironmentManager* env = Environment()) OnTreesChanged(env->TreesCutData.Get());
  }
}

void TreesManager::Update() {
  // OnHit sets this flag after one hit, so at most one hit counts between two Updates, however
  // many colliders an attack reports.
  hited = false;
  const double now = runtime().time().time;
  // The period runs from the last reset, not from the felling: with ResetTime 600, a tree felled
  // 590 seconds into the period is back about 10 seconds later.
  if (now - timeTemp < ResetTime) return;
  if (IsServer()) {
    ResetTrees();
    if (EnvironmentManager* env = Environment()) env->UpdateTrees(GetRemovedTrees());
  }
  timeTemp = now;
}

void TreesManager::OnApplicationQuit() {
  // Rebuild has replaced the terrain's own list, so the original trees are put back on quitting.
  if (terrain && backupTaken_) terrain->SetTreeInstances(treesBackup);
}

void TreesManager::OnHit(const DamagePackage& package) {
  if (hited || !IsServer()) return;
  Cuttree(package.Position, package.Damage);
  hited = true;
}

// Damages the recorded trees within BlastArea of the hit and fells at most one per call. Trees
// farther down the list are not reached once one has fallen.
void TreesManager::Cuttree(const glm::vec3& position, int damage) {
  if (!EnsureBackup()) return;
  const std::vector<eng::TreeInstance>& trees = terrain->treeInstances();
  for (size_t p = 0; p < trees.size() && p < standingKeys_.size(); ++p) {
    glm::vec3 at = terrain->TreeWorldPosition(trees[p]);
    // Height is left out of the distance, so a hit high on the trunk counts like one at its foot.
    at.y = position.y;
    if (glm::length(at - position) >= BlastArea) continue;
    const int key = standingKeys_[p];
    auto record = std::find_if(Loggers.begin(), Loggers.end(), [key](const TreeLogger& l) { return l.index == key; });
    if (record == Loggers.end()) {
      // The first hit only marks the tree.
      Loggers.push_back({key, TreeHP});
      continue;
    }
    // With TreeHP 200 and damage 50, the first hit makes the record and the next four bring it to
    // 150, 100, 50 and 0, so the fifth fells the tree.
    record->HP -= damage;
    if (record->HP > 0) continue;
    const int kind = trees[p].PrototypeIndex;
    runtime().log().Info(std::to_string(record->index) + "," + std::to_string(record->HP) + " NOME " +
                         std::to_string(kind));
    // The erase invalidates `record`, so the log line above has to read it first; `key` and `kind`
    // are copies and stay usable.
    Loggers.erase(record);
    Drop(position, kind);
    RemovedIndexList.push_back(key);
    SendARemovedTree(key);
    // SendARemovedTree has rebuilt the terrain's list and standingKeys_, so the loop must not go
    // on with its old position in them.
    return;
  }
}

void TreesManager::Drop(const glm::vec3& position, int TreeIndex) {
  // The drop lists are parallel, indexed by the tree's prototype. Without a WoodDrop entry nothing
  // drops at all, not even from DropNoChance; a missing DropNum means no pieces, and a missing
  // ChanceDrop means a chance of 0.
  if (TreeIndex < 0 || TreeIndex >= static_cast<int>(WoodDrop.size()) || !WoodDrop[TreeIndex]) return;
  GameNetwork* network = Quarnel(runtime()).gameNetwork.Get();
  if (!network) return;
  auto* world = runtime().GetModule<eng::PhysicsWorld>();
  const int pieces = TreeIndex < static_cast<int>(DropNum.size()) ? DropNum[TreeIndex] : 0;
  const float chance = TreeIndex < static_cast<int>(ChanceDrop.size()) ? ChanceDrop[TreeIndex] : 0.0f;
  auto& random = runtime().random();
  for (int i = 0; i < pieces; ++i) {
    const int r = random.Range(0, 99);
    const eng::Template& piece =
        r < chance ? WoodDrop[TreeIndex]
                   : (TreeIndex < static_cast<int>(DropNoChance.size()) ? DropNoChance[TreeIndex] : eng::Template{});
    if (!piece) continue;
    glm::vec3 at = position + glm::vec3(random.Range(-DropArea, DropArea), 0.0f, random.Range(-DropArea, DropArea));
    eng::RaycastHit ground;
    // Starting half a unit higher finds ground that rises slightly above the hit. On a miss the
    // piece stays at the height of the hit.
    if (world && world->Raycast(at + glm::vec3(0.0f, 0.5f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f), &ground, 100.0f)) {
      at = ground.point;
    }
    network->RequestSpawnObject(piece, at, piece.Get()->transform().rotation());
  }
}

void TreesManager::SendARemovedTree(int index) {
  RemoveATrees(index);
  if (EnvironmentManager* env = Environment()) env->UpdateTrees(GetRemovedTrees());
}

void TreesManager::RemoveATrees(int index) {
  // Cuttree has already logged the key when it gets here; the check keeps it from being listed
  // twice.
  if (std::find(RemovedIndexList.begin(), RemovedIndexList.end(), index) == RemovedIndexList.end()) {
    RemovedIndexList.push_back(index);
  }
  Rebuild();
}

void TreesManager::ResetTrees() {
  RemovedIndexList.clear();
  Loggers.clear();
  Rebuild();
}

std::string TreesManager::GetRemovedTrees() const {
  std::string text;
  for (int key : RemovedIndexList) text += std::to_string(key) + ",";
  return text;
}

void TreesManager::OnTreesChanged(const std::string& text) {
  cutData_ = text;
  RemovedIndexList.clear();
  std::string entry;
  // Runs one step past the end so that the last entry is handled even without a trailing comma.
  // Entries that do not parse as a number are dropped.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ',') {
      entry += text[i];
      continue;
    }
    if (auto key = eng::fmt::ParseInt(entry)) RemovedIndexList.push_back(*key);
    entry.clear();
  }
  Rebuild();
}

// Starts from treesBackup each time, so the result depends only on which keys are logged: a
// repeated key does no harm, and a key that has left the log brings its tree back.
void TreesManager::Rebuild() {
  if (!EnsureBackup()) return;
  std::vector<bool> felled(treesBackup.size(), false);
  for (int key : RemovedIndexList) {
    // Keys may come from received text, so one outside the original list is skipped instead of
    // used as an index.
    if (key >= 0 && key < static_cast<int>(felled.size())) felled[key] = true;
  }
  std::vector<eng::TreeInstance> standing;
  standingKeys_.clear();
  for (size_t i = 0; i < treesBackup.size(); ++i) {
    if (felled[i]) continue;
    standing.push_back(treesBackup[i]);
    // Stays in step with `standing`: of five trees with keys 1 and 3 felled, the keys left are 0,
    // 2, 4, so the terrain's tree 1 has key 2.
    standingKeys_.push_back(static_cast<int>(i));
  }
  // Damage on trees that are gone is forgotten.
  std::erase_if(Loggers, [&](const TreeLogger& l) { return l.index < 0 || l.index >= static_cast<int>(felled.size()) || felled[l.index]; });
  terrain->SetTreeInstances(std::move(standing));
}

void TreesManager::OnClientStart() {
  EnvironmentManager* env = Environment();
  if (!env) return;
  if (IsServer()) {
    env->UpdateTrees(GetRemovedTrees());
  } else {
    // A joining client takes the host's log; it never writes its own over it.
    OnTreesChanged(env->TreesCutData.Get());
  }
}

void TreeHitRelay::OnHit(const DamagePackage& package) {
  // A tree without a parent has nobody to pass the hit to, and the hit is dropped.
  eng::Transform* parent = transform().parent();
  if (parent) parent->gameObject().SendMessage("OnHit", package);
}

}  // namespace game
