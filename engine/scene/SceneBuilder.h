#pragma once
// Builds scene objects from scene data (JSON), outside any scene until the whole file is sound.
//
// Scene file:    {"objects": [OBJECT, ...]}
// Template file: OBJECT (its root)
// OBJECT:        {"name": "Door", "tag": "Untagged", "layer": 0 or "Default", "active": true,
//                 "position": [x, y, z], "rotation": [x, y, z] (Euler degrees) or [x, y, z, w],
//                 "scale": [x, y, z], "components": [COMPONENT, ...], "children": [OBJECT, ...]}
//             or {"template": "items/Axe", "name": ..., "position": ..., "rotation": ..., "active": ...}
// COMPONENT:     {"type": "Door", "enabled": true, "<Field>": value, ...}
// References name objects by a "/"-separated path of names: from the file's roots in a scene
// ("Canvas/Panel/Ok"), from the root in a template ("." is the root, "Body/Head" a descendant).
// Unknown types and fields, values of the wrong kind and dangling references fail the whole load
// with errors naming the file, the object and the field.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/GameObject.h"

namespace eng {

class Runtime;

struct BuiltTree {
  std::vector<std::unique_ptr<GameObject>> objects;  // every object, parents before children
  std::vector<GameObject*> roots;
};

class SceneBuilder {
 public:
  SceneBuilder(Runtime& rt, std::string file, bool isTemplate);
  // On failure `errors` says why and nothing is built.
  bool Build(const nlohmann::json& doc, BuiltTree& out, std::vector<std::string>& errors);

  // Reads a JSON file; a parse error is reported with its position.
  static bool ReadJsonFile(const std::string& path, nlohmann::json& out, std::string& error);
  // Whether a file is there. Never throws: names come from data, and a name too long for the file
  // system is simply not there.
  static bool FileExists(const std::string& path);

 private:
  struct PendingBind {
    Component* component;
    const nlohmann::json* data;
    std::string objectPath;
  };
  GameObject* BuildObject(const nlohmann::json& j, Transform* parent, const std::string& path, int depth = 0);
  bool ReadTransform(const nlohmann::json& j, GameObject& obj, const std::string& path);
  void BindAll();
  GameObject* Resolve(const std::string& path) const;
  bool Error(const std::string& objectPath, const std::string& field, const std::string& message);

  Runtime& rt_;
  std::string file_;
  bool isTemplate_;
  BuiltTree tree_;
  std::vector<PendingBind> binds_;
  std::vector<std::string> errors_;
};

}  // namespace eng
