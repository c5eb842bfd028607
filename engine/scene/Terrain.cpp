/*
 * Matches planted objects to the wanted list of trees. Awake and SetTreeInstances both end in
 * Plant, which compares TreeInstances with planted_, reuses the objects of equal entries,
 * instantiates the others and destroys what is left over. planted_ and objects_ run in parallel,
 * index for index, and must be replaced together.
 */
#include "engine/scene/Terrain.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace eng {

void Terrain::Awake() { Plant(); }

void Terrain::SetTreeInstances(std::vector<TreeInstance> trees) {
  TreeInstances = std::move(trees);
  Plant();
}

// With Size (100, 10, 100), a Position of (0.5, 0, 0.25) lies (50, 0, 25) from the terrain object,
// whose rotation and scale play no part.
glm::vec3 Terrain::TreeWorldPosition(const TreeInstance& tree) const {
  return transform().position() + tree.Position * Size;
}

GameObject* Terrain::TreeObject(size_t i) const { return i < objects_.size() ? objects_[i].Get() : nullptr; }

GameObject* Terrain::PlantOne(const TreeInstance& tree) {
  const int kind = tree.PrototypeIndex;
  if (kind < 0 || kind >= static_cast<int>(TreePrototypes.size()) || !TreePrototypes[kind]) return nullptr;
  GameObject* obj = runtime().Instantiate(TreePrototypes[kind], TreeWorldPosition(tree), glm::quat(1, 0, 0, 0),
                                          &transform());
  if (obj) obj->name = "Tree " + std::to_string(kind);
  return obj;
}

void Terrain::Plant() {
  if (gameObject().IsTemplate()) return;
  // Keep the object of every tree that still stands; an instance listed twice keeps one object each.
  std::vector<bool> kept(planted_.size(), false);
  std::vector<Ref<GameObject>> objects;
  objects.reserve(TreeInstances.size());
  size_t from = 0;
  for (const TreeInstance& tree : TreeInstances) {
    Ref<GameObject> obj;
    for (size_t n = 0; n < planted_.size(); ++n) {
      // If the fourth of five distinct trees is removed, the search for the last one starts at 3,
      // misses, and matches at 4.
      const size_t j = (from + n) % planted_.size();  // lists mostly keep their order: look on from the last match
      if (!kept[j] && planted_[j] == tree) {
        kept[j] = true;
        obj = objects_[j];
        from = j + 1;
        break;
      }
    }
    // A missing prototype gives an empty Ref, which still takes a slot so that indexes keep
    // matching TreeInstances.
    if (!obj) obj = PlantOne(tree);
    objects.push_back(obj);
  }
  for (size_t j = 0; j < planted_.size(); ++j) {
    if (!kept[j] && objects_[j]) runtime().Destroy(objects_[j].Get());
  }
  planted_ = TreeInstances;
  objects_ = std::move(objects);
}

}  // namespace eng
