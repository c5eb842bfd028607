/*
 * Turns parsed scene or template JSON into a tree of objects that belongs to no scene yet, in two
 * passes. The first walks the JSON recursively, creates objects and components and links their
 * transforms; the second fills in the component fields, which may therefore refer to objects that
 * stand later in the file. Problems gather in one list instead of stopping at the first, and the
 * tree is handed over only when that list is empty.
 */
#include "engine/scene/SceneBuilder.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Scenes.h"
#include "engine/scene/Templates.h"

namespace eng {

SceneBuilder::SceneBuilder(Runtime& rt, std::string file, bool isTemplate)
    : rt_(rt), file_(std::move(file)), isTemplate_(isTemplate) {}

// out is assigned only after a successful parse and error is written only on failure, so each
// keeps its old value otherwise.
bool SceneBuilder::ReadJsonFile(const std::string& path, nlohmann::json& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    out = nlohmann::json::parse(ss.str());
  } catch (const nlohmann::json::parse_error& e) {
    error = path + ": not valid JSON (" + e.what() + ")";
    return false;
  }
  return true;
}

bool SceneBuilder::FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec) && !ec;
}

// Joins the parts that are known, for example: data/scenes/menu.json: object "Canvas/Panel", field
// "layer": unknown layer 40. It only records the problem; the caller decides whether to carry on.
bool SceneBuilder::Error(const std::string& objectPath, const std::string& field, const std::string& message) {
  std::string where = file_;
  if (!objectPath.empty()) where += ": object \"" + objectPath + "\"";
  if (!field.empty()) where += ", field \"" + field + "\"";
  errors_.push_back(where + ": " + message);
  return false;
}

// Good for one call per builder, since tree_, binds_ and errors_ are not cleared at the start. doc
// must stay unchanged until it returns, because the pending binds point into it.
bool SceneBuilder::Build(const nlohmann::json& doc, BuiltTree& out, std::vector<std::string>& errors) {
  if (isTemplate_) {
    if (!doc.is_object()) {
      Error("", "", "a template is one object");
    } else {
      BuildObject(doc, nullptr, "");
    }
  } else {
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
      Error("", "", "a scene needs an \"objects\" list");
    } else {
      for (auto& j : doc["objects"]) BuildObject(j, nullptr, "");
    }
  }
  // Fields are bound only in a tree that was built without errors, so field errors show up once
  // the structural ones are gone.
  if (errors_.empty()) BindAll();
  if (!errors_.empty()) {
    errors.insert(errors.end(), errors_.begin(), errors_.end());
    return false;
  }
  out = std::move(tree_);
  return true;
}

// Shared by plain objects and template instances. An absent key leaves the value alone, so an
// instance keeps the template's pose where the file does not override it.
bool SceneBuilder::ReadTransform(const nlohmann::json& j, GameObject& obj, const std::string& path) {
  BindContext ctx;
  ctx.file = file_;
  ctx.objectPath = path;
  Transform& t = obj.transform();
  if (j.contains("position")) {
    ctx.field = "position";
    glm::vec3 p;
    if (FieldCodec<glm::vec3>::Read(p, j["position"], ctx)) t.SetLocalPosition(p);
  }
  if (j.contains("rotation")) {
    ctx.field = "rotation";
    glm::quat q;
    if (FieldCodec<glm::quat>::Read(q, j["rotation"], ctx)) t.SetLocalRotation(q);
  }
  if (j.contains("scale")) {
    ctx.field = "scale";
    glm::vec3 s;
    if (FieldCodec<glm::vec3>::Read(s, j["scale"], ctx)) t.SetLocalScale(s);
  }
  if (j.contains("active")) {
    if (!j["active"].is_boolean()) {
      Error(path, "active", "expected true or false");
    } else {
      obj.activeSelf_ = j["active"].get<bool>();
    }
  }
  errors_.insert(errors_.end(), ctx.errors.begin(), ctx.errors.end());
  return ctx.errors.empty();
}

// Far deeper than any real scene; the object tree is walked recursively (here, on destruction, for
// world positions), so a runaway nesting has to stop before it can exhaust the stack.
constexpr int kMaxNesting = 256;

GameObject* SceneBuilder::BuildObject(const nlohmann::json& j, Transform* parent, const std::string& parentPath,
                                      int depth) {
  // A root has depth 0, so depths 0 to 255 are built and an object at 256 is refused. The path by
  // then joins 256 names, so the message shows only its first 200 characters.
  if (depth >= kMaxNesting) {
    Error(parentPath.substr(0, 200), "children", "objects nested too deeply (more than " + std::to_string(kMaxNesting) + " levels)");
    return nullptr;
  }
  if (!j.is_object()) {
    Error(parentPath, "", "an object must be a JSON object");
    return nullptr;
  }
  std::string name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : "";
  if (j.contains("name") && !j["name"].is_string()) Error(parentPath, "name", "expected text");
  std::string path = parentPath.empty() ? name : parentPath + "/" + name;

  if (j.contains("template")) {
    static const std::set<std::string> kAllowed = {"template", "name", "position", "rotation", "scale", "active"};
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (!kAllowed.count(it.key())) Error(path, it.key(), "not allowed on a template instance");
    }
    if (!j["template"].is_string()) {
      Error(path, "template", "expected a template name");
      return nullptr;
    }
    std::string tname = j["template"].get<std::string>();
    GameObject* source = rt_.templates().Get(tname);
    if (!source) {
      Error(path, "template", "no template \"" + tname + "\"");
      return nullptr;
    }
    // front() is taken as the copy of the template's root. No binds are queued for the copied
    // components, so BindAll leaves them as they were cloned.
    auto copies = rt_.CloneTree(*source, isTemplate_);
    GameObject* root = copies.front().get();
    if (!name.empty()) root->name = name;
    if (parent) {
      root->transform().parent_ = parent;
      parent->children_.push_back(&root->transform());
    }
    ReadTransform(j, *root, path);
    if (!parent) tree_.roots.push_back(root);
    for (auto& c : copies) tree_.objects.push_back(std::move(c));
    return root;
  }

  static const std::set<std::string> kKeys = {"name", "tag",   "layer",      "active",  "position",
                                              "rotation", "scale", "components", "children"};
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!kKeys.count(it.key())) Error(path, it.key(), "unknown key");
  }
  auto owned = rt_.MakeUnregisteredObject(name);
  GameObject* obj = owned.get();
  obj->isTemplate_ = isTemplate_;
  if (parent) {
    obj->transform().parent_ = parent;
    parent->children_.push_back(&obj->transform());
  } else {
    tree_.roots.push_back(obj);
  }
  // Ownership moves to the tree while obj stays valid, as the object itself does not move. Doing
  // this before the recursion into the children keeps parents ahead of children in the list.
  tree_.objects.push_back(std::move(owned));

  if (j.contains("tag")) {
    if (j["tag"].is_string()) {
      obj->tag = j["tag"].get<std::string>();
    } else {
      Error(path, "tag", "expected text");
    }
  }
  if (j.contains("layer")) {
    const auto& l = j["layer"];
    // A value that is neither an integer nor text stays at -1, so 2.5 ends in the same error as an
    // unknown name. With the default layer names, "UI" gives 5.
    int layer = -1;
    if (l.is_number_integer()) {
      layer = l.get<int>();
    } else if (l.is_string()) {
      layer = rt_.scenes().LayerIndex(l.get<std::string>());
    }
    if (layer < 0 || layer > 31) {
      Error(path, "layer", "unknown layer " + l.dump());
    } else {
      obj->layer = layer;
    }
  }
  ReadTransform(j, *obj, path);

  if (j.contains("components")) {
    if (!j["components"].is_array()) {
      Error(path, "components", "expected a list");
    } else {
      for (auto& cj : j["components"]) {
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
          Error(path, "components", "each component needs a \"type\"");
          continue;
        }
        std::string type = cj["type"].get<std::string>();
        const TypeInfo* info = TypeRegistry::Instance().Find(type);
        if (!info || !info->create) {
          Error(path, "", "unknown component type \"" + type + "\"");
          continue;
        }
        Component* c = nullptr;
        // The object already has its transform, so this entry sets fields on the existing one
        // instead of attaching a second.
        if (info->type == std::type_index(typeid(Transform))) {
          c = &obj->transform();
        } else {
          c = obj->Attach(info->create(), info);
        }
        if (cj.contains("enabled")) {
          if (!cj["enabled"].is_boolean()) {
            Error(path, type + ".enabled", "expected true or false");
          } else {
            c->enabled_ = cj["enabled"].get<bool>();
          }
        }
        // Fields wait for BindAll, since they may name objects not built yet. &cj points into the
        // document passed to Build, which must outlive the binds.
        binds_.push_back({c, &cj, path});
      }
    }
  }
  if (j.contains("children")) {
    if (!j["children"].is_array()) {
      Error(path, "children", "expected a list");
    } else {
      // A child that cannot be built returns null, which is ignored here because its error is
      // already recorded and makes Build fail.
      for (auto& child : j["children"]) BuildObject(child, &obj->transform(), path, depth + 1);
    }
  }
  return obj;
}

GameObject* SceneBuilder::Resolve(const std::string& path) const {
  if (isTemplate_) {
    if (tree_.roots.empty()) return nullptr;
    GameObject* root = tree_.roots.front();
    if (path.empty() || path == ".") return root;
    Transform* t = root->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
  }
  // "Canvas/Panel/Ok" splits at index 6: a root called "Canvas" is sought, then "Panel/Ok" below
  // it. When several roots share the name, one without the rest of the path is passed over and the
  // next is tried.
  auto slash = path.find('/');
  std::string first = path.substr(0, slash);
  for (GameObject* root : tree_.roots) {
    if (root->name != first) continue;
    if (slash == std::string::npos) return root;
    if (Transform* t = root->transform().Find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

// Runs once the whole tree exists. Each component gets its own context, whose callbacks find
// objects in this file's tree, templates by name and assets relative to the data folder.
void SceneBuilder::BindAll() {
  std::string dataDir = rt_.dataDir();
  for (auto& b : binds_) {
    const TypeInfo& type = *b.component->Type();
    BindContext ctx;
    ctx.file = file_;
    ctx.objectPath = b.objectPath;
    ctx.findObject = [this](const std::string& p) { return Resolve(p); };
    ctx.findTemplate = [this](const std::string& n) { return rt_.templates().Get(n); };
    ctx.assetExists = [dataDir](const std::string& p) { return FileExists(dataDir + "/" + p); };
    for (auto it = b.data->begin(); it != b.data->end(); ++it) {
      if (it.key() == "type" || it.key() == "enabled") continue;
      ctx.field = type.name + "." + it.key();
      const FieldInfo* f = type.FindField(it.key());
      if (!f) {
        ctx.Error("unknown field");
        continue;
      }
      f->read(*b.component, it.value(), ctx);
    }
    errors_.insert(errors_.end(), ctx.errors.begin(), ctx.errors.end());
  }
}

}  // namespace eng
