/*
 * Keeps a scene's placed objects in the host's store and rebuilds them through the item catalogue.
 * Update repeats the load, or the clear when ClearEveryplay is set, until loaded_ becomes true;
 * from then on AutoSave writes the current objects at intervals. loaded_ guards both directions:
 * it blocks a second load, which would place the objects twice, and blocks saving before the
 * first. SceneSaveRead and SceneSaveWrite convert between objects and texts.
 */
#include "persistence/SceneSave.h"

#include "core/Quarnel.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkSystem.h"
#include "engine/runtime/Format.h"
#include "engine/store/KeyValueStore.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scenes.h"
#include "engine/scene/Transform.h"
#include "items/ItemManager.h"
#include "items/ObjectPlacing.h"

namespace game {

bool SceneSave::IsHost() const {
  // Without a network module the answer is false, so loading, clearing and saving all do nothing.
  auto* net = runtime().GetModule<eng::net::NetworkSystem>();
  return net && net->isServer();
}

std::string SceneSave::Key(const char* suffix) const {
  return runtime().scenes().ActiveScene().name + suffix;
}

void SceneSave::Start() { timeTemp = runtime().time().time; }

void SceneSave::LevelIsLoaded() {
  if (ClearEveryplay) {
    ClearObjectPlacing();
  } else {
    LoadObjectPlacing();
  }
}

void SceneSave::ClearObjectPlacing() {
  if (!IsHost()) return;
  auto& store = runtime().store();
  store.SetString(Key("OBJID"), "");
  store.SetString(Key("OBJPOS"), "");
  store.SetString(Key("OBJROT"), "");
  loaded_ = true;
}

void SceneSave::LoadObjectPlacing() {
  if (!IsHost() || loaded_) return;
  ItemManager* catalogue = Quarnel(runtime()).itemManager.Get();
  if (!catalogue) {
    if (!loadTried_) runtime().log().Warning("SceneSave: no item catalogue; the placed objects are neither loaded nor saved");
    // Update calls again each frame while loaded_ is false, so this flag keeps the warning to one
    // line.
    loadTried_ = true;
    return;
  }
  auto& store = runtime().store();
  const SceneSaveTexts texts{store.GetString(Key("OBJID")), store.GetString(Key("OBJUID")),
                             store.GetString(Key("OBJPOS")), store.GetString(Key("OBJROT"))};
  for (const StoredPlacedObject& o : SceneSaveRead(texts)) {
    glm::quat rotation = o.Rotation;
    // A missing rotation reads as four zeros and cannot be normalised, so it becomes the identity
    // (w = 1, given first). An x, y, z, w of 0, 0, 0, 2 has norm 2 and becomes 0, 0, 0, 1.
    const float norm = glm::length(glm::vec4(rotation.x, rotation.y, rotation.z, rotation.w));
    rotation = norm > 1e-6f ? rotation / norm : glm::quat(1, 0, 0, 0);
    catalogue->DirectPlacingObject(o.ItemID, o.ItemUID, o.Position, rotation);
  }
  loaded_ = true;
}

void SceneSave::SaveObjectPlacing() {
  if (!IsHost()) return;
  if (!loaded_) {
    runtime().log().Debug("SceneSave: the stored objects were not loaded; nothing is saved");
    return;
  }
  std::vector<StoredPlacedObject> objects;
  for (ObjectPlacing* placing : runtime().FindObjectsOfType<ObjectPlacing>()) {
    // Only the world's placed objects: a device's own placeholder copies and objects without an id
    // of their own are not.
    if (placing->LocalCopy || placing->ItemUID.Get().empty() || placing->gameObject().IsTemplate()) continue;
    const eng::Transform& t = placing->transform();
    objects.push_back({placing->ItemID.Get(), placing->ItemUID.Get(), t.position(), t.rotation()});
  }
  // An empty list is written too, so removing the last object also empties the stored texts.
  const SceneSaveTexts texts = SceneSaveWrite(objects);
  auto& store = runtime().store();
  store.SetString(Key("OBJID"), texts.ids);
  store.SetString(Key("OBJUID"), texts.uids);
  store.SetString(Key("OBJPOS"), texts.positions);
  store.SetString(Key("OBJROT"), texts.rotations);
}

void SceneSave::Update() {
  if (!IsHost()) return;
  // The scene's other components have started by the first frame: the catalogue has registered
  // what may be spawned.
  if (!loaded_ && !ClearEveryplay) LoadObjectPlacing();
  if (!loaded_ && ClearEveryplay) ClearObjectPlacing();
  const double now = runtime().time().time;
  // With SaveInterval 3 and the last save at 10, time 13 does not save yet but 13.02 does.
  if (AutoSave && now - timeTemp > SaveInterval) {
    SaveObjectPlacing();
    timeTemp = now;
  }
}

}  // namespace game
