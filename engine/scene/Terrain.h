#pragma once
// A terrain's tree instances: prototypes (templates) and where each tree stands. The terrain plants
// one object per instance, as its child, and re-plants when the list changes; trees that stay keep
// their objects, so only removed ones go and only restored ones come back.
//
//   auto* terrain = obj->GetComponent<eng::Terrain>();
//   std::vector<eng::TreeInstance> trees = terrain->treeInstances();
//   trees.erase(trees.begin() + 3);
//   terrain->SetTreeInstances(trees);       // the fourth tree's object is destroyed
//
// Instance positions are normalised (0..1 across Size); a tree's world position is that scaled by
// Size plus the terrain object's position.
#include <vector>

#include <glm/vec3.hpp>

#include "engine/runtime/Runtime.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"

namespace eng {

struct TreeInstance {
  glm::vec3 Position{0.0f};  // normalised
  int PrototypeIndex = 0;

  bool operator==(const TreeInstance&) const = default;
  static void Describe(auto& t) {
    t.Field("Position", &TreeInstance::Position);
    t.Field("PrototypeIndex", &TreeInstance::PrototypeIndex);
  }
};

class Terrain : public Behaviour {
 public:
  VK_COMPONENT(Terrain)
  glm::vec3 Size{100.0f, 10.0f, 100.0f};
  std::vector<Template> TreePrototypes;
  std::vector<TreeInstance> TreeInstances;  // the trees standing now

  const std::vector<TreeInstance>& treeInstances() const { return TreeInstances; }
  // Replaces the tree list and re-plants; an instance whose prototype is missing stands unseen.
  void SetTreeInstances(std::vector<TreeInstance> trees);
  glm::vec3 TreeWorldPosition(const TreeInstance& tree) const;
  // The planted object of the i-th standing tree (none for a missing prototype).
  GameObject* TreeObject(size_t i) const;

  void Awake() override;

  static void Describe(auto& t) {
    t.Field("Size", &Terrain::Size);
    t.Field("TreePrototypes", &Terrain::TreePrototypes);
    t.Field("TreeInstances", &Terrain::TreeInstances);
  }

 private:
  void Plant();
  GameObject* PlantOne(const TreeInstance& tree);

  std::vector<TreeInstance> planted_;  // what planted_ objects stand for, in the same order
  std::vector<Ref<GameObject>> objects_;
};

}  // namespace eng
