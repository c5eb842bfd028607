/*
 * Controllers ask for a tag's objects and get a stored list; asking also marks the list, and
 * Update refills the marked ones when the interval has passed. The lists hold Refs, so positions
 * are read live even when the membership is old. Separate from this, two methods convert between
 * world positions and cell numbers of a square grid.
 */
#include "characters/AIManager.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "characters/DamageManager.h"
#include "core/Quarnel.h"
#include "engine/runtime/Runtime.h"

namespace game {

DamageManager* TargetCollector::DamageOf(size_t i) {
  eng::GameObject* obj = i < Targets.size() ? Targets[i].Get() : nullptr;
  if (!obj) return nullptr;
  // seen_ runs parallel to Targets by index and only grows, so slots left over after a shorter
  // refill are simply not read. A missing DamageManager is remembered as well.
  if (seen_.size() < Targets.size()) seen_.resize(Targets.size());
  Seen& seen = seen_[i];
  if (seen.stamp.Renew(obj)) seen.damage = obj->GetComponent<DamageManager>();
  return seen.damage;
}

AIManager* FindAIManager(eng::Runtime& rt) { return FindAndKeep<AIManager>(rt, Quarnel(rt).aiManager); }

void AIManager::Awake() {
  Quarnel(runtime()).aiManager = this;
  timeTmp = runtime().time().time;
}

void AIManager::Fill(TargetCollector& collector, const std::string& tag) {
  collector.Targets.clear();
  for (eng::GameObject* obj : runtime().FindGameObjectsWithTag(tag)) collector.Targets.emplace_back(obj);
}

TargetCollector* AIManager::FindTargetTag(const std::string& tag) {
  auto it = TargetList.find(tag);
  if (it == TargetList.end()) {
    TargetCollector& made = TargetList[tag];
    Fill(made, tag);
    // The new list stays unmarked, so it is not refilled until someone asks a second time.
    return nullptr;
  }
  it->second.IsActive = true;
  // Adding other tags to a std::map leaves this pointer valid; Clear does not.
  return &it->second;
}

bool AIManager::IsPlayerAround(const glm::vec3& position, float distance) {
  // Reads what the controllers asked for; asking is theirs.
  auto it = TargetList.find(PlayerTag);
  if (it == TargetList.end()) return false;
  for (const eng::Ref<eng::GameObject>& target : it->second.Targets) {
    eng::GameObject* obj = target.Get();
    // Only existence and distance are tested here, not the damage model.
    if (obj && glm::distance(obj->transform().position(), position) <= distance) return true;
  }
  return false;
}

void AIManager::Clear() {
  TargetList.clear();
  TargetTypeCount = 0;
}

void AIManager::Update() {
  const double now = runtime().time().time;
  if (now - timeTmp <= UpdateInterval) return;
  timeTmp = now;
  TargetTypeCount = 0;
  for (auto& [tag, collector] : TargetList) {
    if (!collector.IsActive) continue;
    Fill(collector, tag);
    // One request buys one refill; a tag nobody asks for again keeps its old list at no cost.
    collector.IsActive = false;
    ++TargetTypeCount;
  }
}

int AIManager::GetIndexFromPosition(const glm::vec3& position) const {
  const int cells = static_cast<int>(MapSize);
  if (cells <= 0 || !(scaleSize > 0.0f)) return -1;
  const glm::vec3 local = position - MapOffset;
  const float half = MapSize * scaleSize * 0.5f;
  // With 100 cells of size 10 and no offset, half is 500, so x 12 and z -3 fall in column 51 and
  // row 49, giving index 4951. Rounding down, not towards zero, keeps a point just outside the low
  // edge from landing in cell 0.
  const int x = static_cast<int>(std::floor((local.x + half) / scaleSize));
  const int z = static_cast<int>(std::floor((local.z + half) / scaleSize));
  if (x < 0 || z < 0 || x >= cells || z >= cells) return -1;
  return z * cells + x;
}

glm::vec3 AIManager::GetPositionFromIndex(int index) const {
  const int cells = static_cast<int>(MapSize);
  if (cells <= 0 || index < 0 || index >= cells * cells) return MapOffset;
  const float half = MapSize * scaleSize * 0.5f;
  // The added half gives the cell's centre: index 4951 returns x 15 and z -5, not the position
  // that produced it.
  const float x = (index % cells + 0.5f) * scaleSize - half;
  const float z = (index / cells + 0.5f) * scaleSize - half;
  return MapOffset + glm::vec3(x, 0.0f, z);
}

}  // namespace game
