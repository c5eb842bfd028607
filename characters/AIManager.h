#pragma once
// The scene's shared answer to "which objects carry this tag?": every AI controller asks here
// instead of searching the scene itself. A tag's list is refreshed at most every UpdateInterval,
// and only while someone keeps asking for it.
//
//   TargetCollector* players = manager->FindTargetTag("Player");  // none on the first request
#include <map>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SubtreeStamp.h"
#include "engine/scene/Types.h"

namespace game {

class DamageManager;

struct TargetCollector {
  // Refs, so an object destroyed between two refreshes reads as empty and is skipped.
  std::vector<eng::Ref<eng::GameObject>> Targets;
  bool IsActive = false;  // asked for since the last refresh

  // The damage model of Targets[i] (none when it has none or is gone): every controller asks for
  // every candidate, so the answer is kept until that object's parts change.
  DamageManager* DamageOf(size_t i);

 private:
  struct Seen {
    eng::SubtreeStamp stamp;
    DamageManager* damage = nullptr;
  };
  std::vector<Seen> seen_;
};

class AIManager : public eng::Behaviour {
 public:
  VK_COMPONENT(AIManager)

  std::map<std::string, TargetCollector> TargetList;
  int TargetTypeCount = 0;
  float UpdateInterval = 0.1f;
  std::string PlayerTag = "Player";
  float scaleSize = 10.0f;
  glm::vec3 MapOffset{0.0f};
  float MapSize = 100.0f;

  // None on the first request for a tag (its collector is made and filled now); afterwards the
  // collector, marked as asked for.
  TargetCollector* FindTargetTag(const std::string& tag);
  // Whether a living player-tagged object is within `distance` (inclusive) of `position`.
  bool IsPlayerAround(const glm::vec3& position, float distance);
  void Clear();
  // Cells of a MapSize x MapSize grid of scaleSize cells centred on MapOffset.
  int GetIndexFromPosition(const glm::vec3& position) const;
  glm::vec3 GetPositionFromIndex(int index) const;

  void Awake() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("UpdateInterval", &AIManager::UpdateInterval);
    t.Field("PlayerTag", &AIManager::PlayerTag);
    t.Field("scaleSize", &AIManager::scaleSize);
    t.Field("MapOffset", &AIManager::MapOffset);
    t.Field("MapSize", &AIManager::MapSize);
  }

 private:
  void Fill(TargetCollector& collector, const std::string& tag);
  double timeTmp = 0.0;
};

// The scene's AI manager through the registry (found and kept on first use); none without one.
AIManager* FindAIManager(eng::Runtime& rt);

}  // namespace game
