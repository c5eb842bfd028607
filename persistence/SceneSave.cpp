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

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (c == separator) {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

float Number(const std::string& text) { return eng::fmt::ParseFloat(text).value_or(0.0f); }

}  // namespace

SceneSaveTexts SceneSaveWrite(const std::vector<StoredPlacedObject>& objects) {
  using eng::fmt::FormatFloat;
  SceneSaveTexts t;
  for (const StoredPlacedObject& o : objects) {
    t.ids += o.ItemID + "]";
    t.uids += o.ItemUID + "]";
    t.positions += FormatFloat(o.Position.x) + "]" + FormatFloat(o.Position.y) + "]" + FormatFloat(o.Position.z) + "[";
    t.rotations += FormatFloat(o.Rotation.x) + "]" + FormatFloat(o.Rotation.y) + "]" + FormatFloat(o.Rotation.z) + "]" +
                   FormatFloat(o.Rotation.w) + "[";
  }
  return t;
}

std::vector<StoredPlacedObject> SceneSaveRead(const SceneSaveTexts& texts) {
  const std::vector<std::string> ids = Split(texts.ids, ']');
  const std::vector<std::string> uids = Split(texts.uids, ']');
  const std::vector<std::string> positions = Split(texts.positions, '[');
  const std::vector<std::string> rotations = Split(texts.rotations, '[');
  std::vector<StoredPlacedObject> objects;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i].empty()) continue;
    StoredPlacedObject o;
    o.ItemID = ids[i];
    if (i < uids.size()) o.ItemUID = uids[i];
    if (i < positions.size()) {
      const std::vector<std::string> p = Split(positions[i], ']');
      if (p.size() >= 3) o.Position = {Number(p[0]), Number(p[1]), Number(p[2])};
    }
    if (i < rotations.size()) {
      const std::vector<std::string> r = Split(rotations[i], ']');
      if (r.size() >= 4) o.Rotation = glm::quat(Number(r[3]), Number(r[0]), Number(r[1]), Number(r[2]));
    }
    objects.push_back(o);
  }
  return objects;
}

bool SceneSave::IsHost() const {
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
    loadTried_ = true;
    return;
  }
  auto& store = runtime().store();
  const SceneSaveTexts texts{store.GetString(Key("OBJID")), store.GetString(Key("OBJUID")),
                             store.GetString(Key("OBJPOS")), store.GetString(Key("OBJROT"))};
  for (const StoredPlacedObject& o : SceneSaveRead(texts)) {
    glm::quat rotation = o.Rotation;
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
  if (AutoSave && now - timeTemp > SaveInterval) {
    SaveObjectPlacing();
    timeTemp = now;
  }
}

}  // namespace game
