/*
 * Turns template names into object trees, building each on first request and answering from
 * byName_ afterwards. A name not yet there is checked, its JSON file read and the tree made by
 * Build, which Load also uses for a document already in memory. The objects belong to owned_, so
 * the raw root pointers in byName_ stay valid for as long as this Templates does.
 */
#include "engine/scene/Templates.h"

#include <filesystem>

#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneBuilder.h"

namespace eng {

GameObject* Templates::Get(const std::string& name) {
  if (auto it = byName_.find(name); it != byName_.end()) return it->second;
  // The name becomes part of a path: "props/door" reads templates/props/door.json, while "../x"
  // and "/x" are refused.
  if (name.empty() || name.find("..") != std::string::npos || name[0] == '/' || name.find('\0') != std::string::npos) {
    lastError_ = "bad template name \"" + name + "\"";
    rt_.log().Error(lastError_);
    return nullptr;
  }
  // A name is in loading_ only while its tree is being built, so finding it here means the build
  // has asked for its own template.
  if (loading_.count(name)) {
    lastError_ = "template \"" + name + "\" contains itself";
    rt_.log().Error(lastError_);
    return nullptr;
  }
  std::string path = rt_.dataDir() + "/templates/" + name + ".json";
  if (!SceneBuilder::FileExists(path)) {
    lastError_ = "no template file " + path;
    return nullptr;
  }
  nlohmann::json doc;
  std::string error;
  if (!SceneBuilder::ReadJsonFile(path, doc, error)) {
    lastError_ = error;
    rt_.log().Error(error);
    return nullptr;
  }
  return Build(name, path, doc);
}

GameObject* Templates::Load(const std::string& name, const nlohmann::json& doc) {
  if (auto it = byName_.find(name); it != byName_.end()) return it->second;
  if (name.empty() || loading_.count(name)) {
    lastError_ = name.empty() ? "a template needs a name" : "template \"" + name + "\" contains itself";
    rt_.log().Error(lastError_);
    return nullptr;
  }
  return Build(name, "template " + name, doc);
}

GameObject* Templates::Build(const std::string& name, const std::string& file, const nlohmann::json& doc) {
  loading_.insert(name);
  SceneBuilder builder(rt_, file, true);
  BuiltTree tree;
  std::vector<std::string> errors;
  bool ok = builder.Build(doc, tree, errors);
  // Cleared on failure too, so that a later call can try again.
  loading_.erase(name);
  if (!ok) {
    lastError_ = errors.empty() ? file + ": cannot load" : errors.front();
    for (auto& e : errors) rt_.log().Error(e);
    return nullptr;
  }
  GameObject* root = tree.roots.front();
  // An unnamed root takes the last part of the name: "props/door" gives "door".
  if (root->name.empty()) root->name = std::filesystem::path(name).filename().string();
  byName_[name] = root;
  for (auto& o : tree.objects) owned_.push_back(std::move(o));
  return root;
}

Template Templates::Find(const std::string& name) {
  Template t;
  t.name = name;
  t.root = Ref<GameObject>(Get(name));
  return t;
}

// Unlike Load, this repoints a name already in use; the earlier tree stays in owned_, so pointers
// to it remain valid.
GameObject* Templates::Add(const std::string& name, const GameObject& from) {
  auto copies = rt_.CloneTree(from, true);
  GameObject* root = copies.front().get();
  root->name = from.name;
  byName_[name] = root;
  for (auto& o : copies) owned_.push_back(std::move(o));
  return root;
}

std::vector<std::string> Templates::Names() const {
  std::vector<std::string> out;
  for (auto& [n, _] : byName_) out.push_back(n);
  return out;
}

}  // namespace eng
