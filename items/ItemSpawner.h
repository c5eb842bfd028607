#pragma once
// Timed item spawners (host only): one catalogue item at random every timeSpawn seconds while fewer
// than ItemMax of its items lie in the world; after the world drops below the maximum the timer starts
// again, so a picked-up item comes back timeSpawn seconds later. ObjectsSpawner does the same for any
// networked object, trying every timeSpawn seconds whether or not there is room.
#include <vector>

#include <glm/vec3.hpp>

#include "engine/runtime/Runtime.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class ItemData;

class ItemSpawner : public eng::Behaviour {
 public:
  VK_COMPONENT(ItemSpawner)
  bool SpawnOnStart = true;
  float timeSpawn = 120.0f;
  std::vector<eng::Ref<ItemData>> Item;
  int ItemMax = 3;
  glm::vec3 Offset{0.0f, 0.1f, 0.0f};
  double timeTemp = 0.0;
  std::vector<eng::Ref<eng::GameObject>> itemList;
  bool full = false;
  int ObjectsNumber = 0;

  void Spawn();

  void Awake() override;
  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("SpawnOnStart", &ItemSpawner::SpawnOnStart);
    t.Field("timeSpawn", &ItemSpawner::timeSpawn);
    t.Field("Item", &ItemSpawner::Item);
    t.Field("ItemMax", &ItemSpawner::ItemMax);
    t.Field("Offset", &ItemSpawner::Offset);
  }

 private:
  bool started_ = false;  // host: started on the network
};

class ObjectsSpawner : public eng::Behaviour {
 public:
  VK_COMPONENT(ObjectsSpawner)
  bool SpawnOnStart = true;
  float timeSpawn = 120.0f;
  std::vector<eng::Template> Obj;
  int ObjMax = 3;
  glm::vec3 Offset{0.0f, 0.1f, 0.0f};
  bool PlaceOnGround = true;
  double timeTemp = 0.0;
  std::vector<eng::Ref<eng::GameObject>> itemList;
  int ObjectsNumber = 0;

  void Spawn();

  void Awake() override;
  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("SpawnOnStart", &ObjectsSpawner::SpawnOnStart);
    t.Field("timeSpawn", &ObjectsSpawner::timeSpawn);
    t.Field("Obj", &ObjectsSpawner::Obj);
    t.Field("ObjMax", &ObjectsSpawner::ObjMax);
    t.Field("Offset", &ObjectsSpawner::Offset);
    t.Field("PlaceOnGround", &ObjectsSpawner::PlaceOnGround);
  }
};

// How many of `list` still exist (the gone ones are dropped from it).
int CountAlive(std::vector<eng::Ref<eng::GameObject>>& list);

}  // namespace game
