/*
 * Keeps a limited number of spawned copies in the world, adding random ones on a timer on the
 * machine that decides the world. Both spawners register their templates in Awake and drop dead
 * objects from itemList before comparing with their limit. ItemSpawner compares in Update and
 * holds its timer back while full; ObjectsSpawner compares inside Spawn.
 */
#include "items/ItemSpawner.h"

#include <algorithm>

#include "engine/net/NetworkSystem.h"
#include "engine/scene/GameObject.h"
#include "items/ItemData.h"
#include "items/WorldSpawn.h"

namespace game {

// Erases unset and dead references from the caller's list while counting, so the list holds only
// living objects afterwards.
int CountAlive(std::vector<eng::Ref<eng::GameObject>>& list) {
  std::erase_if(list, [](const eng::Ref<eng::GameObject>& r) { return !r || !r->IsAlive(); });
  return static_cast<int>(list.size());
}

// ---- ItemSpawner

void ItemSpawner::Awake() {
  for (const auto& entry : Item) {
    if (entry) RegisterWorldTemplate(runtime(), TemplateOf(runtime(), &entry->gameObject()));
  }
}

void ItemSpawner::Start() { full = false; }

void ItemSpawner::Update() {
  if (!DecidesWorld(runtime())) return;
  const double now = runtime().time().time;
  // Done here and not in Start, so the first spawn and the timer begin with the first update in
  // which this machine decides the world.
  if (!started_) {
    started_ = true;
    full = false;
    timeTemp = now;
    if (SpawnOnStart) Spawn();
  }
  ObjectsNumber = CountAlive(itemList);
  if (ObjectsNumber >= ItemMax) {
    full = true;
    return;
  }
  if (full) {
    // Room again: the next item comes a whole interval after the one that left.
    timeTemp = now;
    full = false;
  }
  // With a timeSpawn of 30 and room noticed at time 100, the next item comes just after 130.
  if (now > timeTemp + timeSpawn) {
    Spawn();
    timeTemp = now;
  }
}

void ItemSpawner::Spawn() {
  if (Item.empty()) return;
  ItemData* entry = Item[static_cast<size_t>(WorldRandom(runtime()).Range(0, static_cast<int>(Item.size())))].Get();
  if (!entry) return;
  const eng::Template prefab = TemplateOf(runtime(), &entry->gameObject());
  if (!prefab) {
    runtime().log().Warning("ItemSpawner \"" + gameObject().name + "\": \"" + entry->ItemName + "\" is no template");
    return;
  }
  const glm::vec3 at = RandomDropPosition(*this, Offset);
  if (eng::GameObject* made = SpawnItemCopy(runtime(), prefab, entry->NumTag.Get(), entry->Quantity.Get(), at)) {
    itemList.emplace_back(made);
  }
}

// ---- ObjectsSpawner

void ObjectsSpawner::Awake() {
  for (const eng::Template& prefab : Obj) RegisterWorldTemplate(runtime(), prefab);
}

void ObjectsSpawner::Start() {
  timeTemp = runtime().time().time;
  // Spawn checks DecidesWorld itself, so this call makes nothing on other machines.
  if (SpawnOnStart) Spawn();
}

void ObjectsSpawner::Update() {
  if (!DecidesWorld(runtime())) return;
  if (runtime().time().time > timeTemp + timeSpawn) Spawn();
}

void ObjectsSpawner::Spawn() {
  if (!DecidesWorld(runtime())) return;
  ObjectsNumber = CountAlive(itemList);
  if (ObjectsNumber < ObjMax && !Obj.empty()) {
    const eng::Template& prefab = Obj[static_cast<size_t>(WorldRandom(runtime()).Range(0, static_cast<int>(Obj.size())))];
    const glm::vec3 spot = RandomDropSpot(*this);
    const glm::vec3 at = PlaceOnGround ? GroundPosition(runtime(), spot, Offset) : spot;
    if (eng::GameObject* made = SpawnObjectCopy(runtime(), prefab, at)) itemList.emplace_back(made);
  }
  // Restarts the interval even when nothing was made: with a timeSpawn of 30 and a full try at
  // 100, a place freed at 120 is filled just after 130.
  timeTemp = runtime().time().time;
}

}  // namespace game
