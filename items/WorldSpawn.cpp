/*
 * Creates, places and removes world objects for whichever way the game is running. The three Spawn
 * functions hand the request to the game's network manager when the network is active and a
 * manager is found; otherwise MakeAndSpawn instantiates the copy itself, on the host or in a game
 * without a network. Positions come from a downward ray, optionally after a random sideways step.
 * Templates go through RegisterWorldTemplate so that either route knows them.
 */
#include "items/WorldSpawn.h"

#include <cmath>
#include <functional>

#include <glm/gtc/quaternion.hpp>

#include "core/Quarnel.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Templates.h"
#include "engine/scene/GameObject.h"
#include "items/ItemData.h"
#include "network/GameNetwork.h"
#include "network/NetworkSeams.h"

namespace game {

namespace {

const glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);

// Null on a client as well as without a running server, so a non-null result means this device may
// spawn and destroy for the others.
eng::net::NetworkSystem* HostLayer(eng::Runtime& rt) {
  auto* net = rt.GetModule<eng::net::NetworkSystem>();
  return net && net->isServer() ? net : nullptr;
}

// The game's network manager while the network runs (it creates only then).
GameNetwork* Manager(eng::Runtime& rt) {
  auto* net = rt.GetModule<eng::net::NetworkSystem>();
  if (!net || !net->active()) return nullptr;
  return FindAndKeep<GameNetwork>(rt, Quarnel(rt).gameNetwork);
}

bool NetworkRunning(eng::Runtime& rt) {
  auto* net = rt.GetModule<eng::net::NetworkSystem>();
  return net && net->active();
}

// The layer's own path, for a match without the game's network manager; a game without the network
// keeps the copy on this device.
eng::GameObject* MakeAndSpawn(eng::Runtime& rt, const eng::Template& prefab, const glm::vec3& position,
                              const std::function<bool(eng::GameObject&)>& prepare) {
  eng::net::NetworkSystem* net = HostLayer(rt);
  const bool alone = !NetworkRunning(rt);
  // A client has neither a host layer nor is it alone, so it makes nothing.
  if ((!net && !alone) || !prefab) return nullptr;
  eng::GameObject* obj = rt.Instantiate(prefab, position, kIdentity);
  if (!obj) return nullptr;
  // Runs before the network spawn, so the copy already carries its data when it is announced; a
  // copy that `prepare` refuses is never spawned.
  if (prepare && !prepare(*obj)) {
    rt.Destroy(obj);
    return nullptr;
  }
  if (alone) return obj;
  net->Spawn(*obj);
  auto* id = obj->GetComponent<eng::net::NetworkIdentity>();
  // A failed spawn shows only in the identity. Keeping the copy would leave an object that exists
  // on the host alone.
  if (!id || !id->spawned()) {
    rt.log().Warning("\"" + prefab.name + "\" could not be spawned and was removed");
    rt.Destroy(obj);
    return nullptr;
  }
  return obj;
}

int RandomStep(eng::Runtime& rt, float scale) {
  // Scale 5 gives half = 2 and a draw from Range(-2, 2). Scale 1 gives 0, as does a negative scale
  // after the test below, and then no number is drawn.
  const int half = static_cast<int>(scale / 2.0f);  // truncated toward zero
  return half > 0 ? WorldRandom(rt).Range(-half, half) : 0;
}

}  // namespace

namespace {
struct WorldDraws {
  eng::Random random{0x1a5e};
};
}  // namespace

// The generator lives in the Runtime's state, so all callers with the same Runtime advance one
// sequence.
eng::Random& WorldRandom(eng::Runtime& rt) { return rt.State<WorldDraws>().random; }

bool DecidesWorld(eng::Runtime& rt) {
  auto* net = rt.GetModule<eng::net::NetworkSystem>();
  return !net || !net->active() || net->isServer();
}

glm::vec3 GroundPosition(eng::Runtime& rt, const glm::vec3& point, const glm::vec3& offset,
                         const eng::GameObject* ignore) {
  auto* physics = rt.GetModule<eng::PhysicsWorld>();
  if (!physics) return point;
  const eng::RaycastHit* best = nullptr;
  // All hits are needed, not just the nearest, because the nearest may belong to the ignored
  // object with the real ground below it.
  const auto hits = physics->RaycastAll(point, glm::vec3(0.0f, -1.0f, 0.0f), kGroundSearchDistance,
                                        eng::kDefaultRaycastLayers, eng::QueryTriggers::Ignore);
  for (const eng::RaycastHit& hit : hits) {
    const eng::Collider* c = hit.collider.Get();
    if (!c) continue;
    if (ignore) {
      bool own = false;
      // Walks up from the collider to the root, so colliders on children of `ignore` are skipped
      // too.
      for (const eng::Transform* t = &c->transform(); t && !own; t = t->parent()) own = &t->gameObject() == ignore;
      if (own) continue;
    }
    if (!best || hit.distance < best->distance) best = &hit;
  }
  // The offset is added only to a real hit: ground at y = 3 with an offset of 0.1 gives 3.1, while
  // a miss returns `point` unchanged.
  return best ? best->point + offset : point;
}

glm::vec3 RandomDropSpot(const eng::Component& at) {
  eng::Runtime& rt = at.runtime();
  const glm::vec3 scale = at.transform().lossyScale();
  glm::vec3 spot = at.transform().position();
  spot.x += static_cast<float>(RandomStep(rt, scale.x));
  spot.z += static_cast<float>(RandomStep(rt, scale.z));
  return spot;
}

glm::vec3 RandomDropPosition(const eng::Component& at, const glm::vec3& offset) {
  // Passes no object to ignore, so a solid collider of the spawner itself, if it lies below the
  // spot, counts as ground.
  return GroundPosition(at.runtime(), RandomDropSpot(at), offset);
}

eng::GameObject* SpawnItemCopy(eng::Runtime& rt, const eng::Template& item, int numtag, int num, const glm::vec3& position) {
  if (GameNetwork* manager = Manager(rt)) return manager->RequestSpawnItem(item, numtag, num, position, kIdentity);
  // Guards the direct route only; the manager receives `num` as it was given.
  if (num < 1) return nullptr;
  return MakeAndSpawn(rt, item, position, [&](eng::GameObject& obj) {
    auto* data = obj.GetComponent<ItemData>();
    if (data) data->SetupDrop(numtag, num);
    // A template without ItemData cannot carry the tag and count, so its copy is refused and
    // destroyed.
    return data != nullptr;
  });
}

eng::GameObject* SpawnObjectCopy(eng::Runtime& rt, const eng::Template& prefab, const glm::vec3& position) {
  if (GameNetwork* manager = Manager(rt)) return manager->RequestSpawnObject(prefab, position, kIdentity);
  return MakeAndSpawn(rt, prefab, position, nullptr);
}

eng::GameObject* SpawnBackpackCopy(eng::Runtime& rt, const eng::Template& prefab, const std::string& backpackdata,
                                   const glm::vec3& position) {
  if (GameNetwork* manager = Manager(rt)) return manager->RequestSpawnBackpack(prefab, backpackdata, position, kIdentity);
  return MakeAndSpawn(rt, prefab, position, [&](eng::GameObject& obj) {
    auto* filler = obj.GetComponent<BackpackFiller>();
    if (filler) filler->SetDropItem(backpackdata);
    return filler != nullptr;
  });
}

void RegisterWorldTemplate(eng::Runtime& rt, const eng::Template& prefab) {
  if (!prefab) return;
  // Looks the manager up directly instead of through Manager(), which returns null until the
  // network is active; templates can be registered earlier, for instance from an Awake.
  if (GameNetwork* manager = FindAndKeep<GameNetwork>(rt, Quarnel(rt).gameNetwork)) manager->AddSpawnPrefab(prefab);
  if (auto* net = rt.GetModule<eng::net::NetworkSystem>()) net->RegisterSpawnable(prefab);
}

eng::Template TemplateOf(eng::Runtime& rt, const eng::GameObject* root) {
  if (!root) return {};
  eng::Templates& templates = rt.templates();
  for (const std::string& name : templates.Names()) {
    // Compares addresses, not names, so a live copy made from a template does not match and gives
    // an empty result.
    if (templates.Get(name) == root) return templates.Find(name);
  }
  return {};
}

void DestroyEverywhere(eng::GameObject& obj) {
  auto* id = obj.GetComponent<eng::net::NetworkIdentity>();
  eng::net::NetworkSystem* net = HostLayer(obj.runtime());
  // Only the host can remove a spawned object for everyone. In any other case, a client included,
  // the object is destroyed on this device alone.
  if (net && id && id->spawned()) {
    net->Destroy(obj);
  } else {
    obj.runtime().Destroy(&obj);
  }
}

}  // namespace game
