/*
 * Keeps the scene and layer lists and carries scene loads through three stages. A request joins
 * pending_, and ProcessPending works on the front one; LoadSceneNow and LoadSceneFromJson run the
 * stages at once, outside the queue. Only the last stage touches the active scene, so a load that
 * fails earlier leaves that scene in place. The lists come from build.json on the first query that
 * needs them.
 */
#include "engine/scene/Scenes.h"

#include <filesystem>

#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneBuilder.h"

namespace eng {

namespace {

// A scene's name is part of its file's path: it stays inside the scenes folder, and a NUL byte would
// cut the path short ("scenes/\0" is the folder itself).
bool UsableSceneName(const std::string& name) {
  return !name.empty() && name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

Scenes::Scenes(Runtime& rt) : rt_(rt) {
  // The position is the layer number, so the empty entry holds place 3 and keeps "Water" at 4 and
  // "UI" at 5. A "layers" list in build.json replaces the whole set.
  layerNames_ = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
}

Scenes::~Scenes() = default;

void Scenes::ReadBuildList() {
  if (buildListRead_) return;
  // Set before reading, so a missing or broken file is tried once, not on every query.
  buildListRead_ = true;
  std::string path = rt_.dataDir() + "/build.json";
  if (!SceneBuilder::FileExists(path)) return;
  nlohmann::json doc;
  std::string error;
  if (!SceneBuilder::ReadJsonFile(path, doc, error)) {
    rt_.log().Error(error);
    return;
  }
  if (doc.contains("scenes") && doc["scenes"].is_array()) {
    for (auto& s : doc["scenes"]) {
      if (s.is_string()) {
        sceneNames_.push_back(s.get<std::string>());
      } else {
        rt_.log().Error(path + ": scene names must be text");
      }
    }
  }
  if (doc.contains("layers") && doc["layers"].is_array()) {
    layerNames_.clear();
    // An entry that is not text becomes an empty name instead of being dropped, so the layers
    // after it keep their numbers.
    for (auto& l : doc["layers"]) layerNames_.push_back(l.is_string() ? l.get<std::string>() : "");
  }
}

int Scenes::SceneCountInBuild() {
  ReadBuildList();
  return static_cast<int>(sceneNames_.size());
}

std::string Scenes::SceneNameAt(int buildIndex) {
  ReadBuildList();
  if (buildIndex < 0 || buildIndex >= static_cast<int>(sceneNames_.size())) return "";
  return sceneNames_[static_cast<size_t>(buildIndex)];
}

int Scenes::BuildIndexOf(const std::string& name) {
  ReadBuildList();
  for (size_t i = 0; i < sceneNames_.size(); ++i) {
    if (sceneNames_[i] == name) return static_cast<int>(i);
  }
  return -1;
}

int Scenes::LayerIndex(const std::string& layerName) {
  ReadBuildList();
  for (size_t i = 0; i < layerNames_.size(); ++i) {
    // Unnamed layers are stored as empty text, so an empty name must not match one of them.
    if (!layerName.empty() && layerNames_[i] == layerName) return static_cast<int>(i);
  }
  return -1;
}

std::string Scenes::LayerName(int layer) {
  ReadBuildList();
  if (layer < 0 || layer >= static_cast<int>(layerNames_.size())) return "";
  return layerNames_[static_cast<size_t>(layer)];
}

std::shared_ptr<SceneLoad> Scenes::LoadSceneAsync(const std::string& name) {
  auto op = std::make_shared<SceneLoad>();
  op->name_ = name;
  std::string path = rt_.dataDir() + "/scenes/" + name + ".json";
  // A missing file fails here, with a handle that is already done and never queued; a file with
  // bad content fails later, in Advance.
  if (!UsableSceneName(name) || !SceneBuilder::FileExists(path)) {
    op->failed_ = op->done_ = true;
    op->error_ = "no scene \"" + name + "\"";
    rt_.log().Error("LoadScene: " + op->error_);
    return op;
  }
  pending_.push_back(op);
  return op;
}

std::shared_ptr<SceneLoad> Scenes::LoadSceneAsync(int buildIndex) {
  std::string name = SceneNameAt(buildIndex);
  if (name.empty()) {
    auto op = std::make_shared<SceneLoad>();
    op->failed_ = op->done_ = true;
    op->error_ = "no scene with build index " + std::to_string(buildIndex);
    rt_.log().Error("LoadScene: " + op->error_);
    return op;
  }
  return LoadSceneAsync(name);
}

bool Scenes::LoadScene(const std::string& name) { return !LoadSceneTracked(name)->failed(); }

std::shared_ptr<const SceneLoad> Scenes::LoadSceneTracked(const std::string& name) {
  auto op = LoadSceneAsync(name);
  // The queue shares this handle, so ProcessPending sees the flag and runs the remaining stages in
  // one call.
  if (!op->failed_) op->immediate_ = true;
  return op;
}

bool Scenes::LoadScene(int buildIndex) {
  auto op = LoadSceneAsync(buildIndex);
  if (op->failed_) return false;
  op->immediate_ = true;
  return true;
}

bool Scenes::LoadSceneNow(const std::string& name, std::string* error) {
  auto op = std::make_shared<SceneLoad>();
  op->name_ = name;
  op->immediate_ = true;
  while (!op->done_) Advance(*op);
  if (op->failed_ && error) *error = op->error_;
  return !op->failed_;
}

bool Scenes::LoadSceneFromJson(const std::string& name, const nlohmann::json& doc, std::string* error) {
  SceneLoad op;
  op.name_ = name;
  op.doc_ = std::make_unique<nlohmann::json>(doc);
  // Starts at the build stage because the document is already in memory; no scene file needs to
  // exist.
  op.stage_ = 1;
  while (!op.done_) Advance(op);
  if (op.failed_ && error) *error = op.error_;
  return !op.failed_;
}

// Stage 0 reads the file, stage 1 builds the objects aside, stage 2 swaps the scenes.
bool Scenes::Advance(SceneLoad& op) {
  auto fail = [&](const std::string& why) {
    op.failed_ = op.done_ = true;
    op.error_ = why;
    rt_.log().Error("LoadScene \"" + op.name_ + "\": " + why);
    return false;
  };
  if (op.stage_ == 0) {
    // LoadSceneNow gets here without the name check in LoadSceneAsync.
    if (!UsableSceneName(op.name_)) return fail("no scene \"" + op.name_ + "\"");
    std::string path = rt_.dataDir() + "/scenes/" + op.name_ + ".json";
    op.doc_ = std::make_unique<nlohmann::json>();
    std::string error;
    if (!SceneBuilder::ReadJsonFile(path, *op.doc_, error)) return fail(error);
    op.stage_ = 1;
    op.progress_ = 0.3f;
    return true;
  }
  if (op.stage_ == 1) {
    std::string file = rt_.dataDir() + "/scenes/" + op.name_ + ".json";
    SceneBuilder builder(rt_, file, false);
    op.tree_ = std::make_shared<BuiltTree>();
    std::vector<std::string> errors;
    if (!builder.Build(*op.doc_, *op.tree_, errors)) {
      // fail logs the first error, so the loop starts at 1 and each error is logged once.
      for (size_t i = 1; i < errors.size(); ++i) rt_.log().Error(errors[i]);
      return fail(errors.empty() ? "cannot build" : errors.front());
    }
    op.doc_.reset();
    op.stage_ = 2;
    op.progress_ = 0.9f;
    return true;
  }
  return Commit(op);
}

bool Scenes::Commit(SceneLoad& op) {
  // Off the queue before anyone hears of it, so a module told of this scene sees only the loads
  // still to come (HasPendingLoad).
  std::erase_if(pending_, [&op](const std::shared_ptr<SceneLoad>& p) { return p.get() == &op; });
  rt_.DestroySceneObjects();
  // Set before the new objects are adopted, so ActiveScene already names their scene by then. The
  // index is -1 for a scene absent from the build list.
  active_.name = op.name_;
  active_.buildIndex = BuildIndexOf(op.name_);
  rt_.AdoptLoadedObjects(std::move(op.tree_->objects), true);
  op.tree_.reset();
  op.progress_ = 1.0f;
  op.done_ = true;
  rt_.log().Info("scene \"" + op.name_ + "\" loaded");
  rt_.MarkSceneLoaded();
  return true;
}

void Scenes::ProcessPending() {
  if (pending_.empty()) return;
  // One scene at a time, in request order.
  auto op = pending_.front();
  // op is a copy of the shared pointer and keeps the load alive while Commit takes it off the
  // queue, even if the requester dropped its handle. A load that is not immediate moves one stage
  // per call: read, build, swap.
  if (op->immediate_) {
    while (!op->done_) Advance(*op);
  } else {
    Advance(*op);
  }
  // Commit has already removed a successful load, so this is for a failed one. It erases by value
  // because the front may be another load by now.
  if (op->done_) std::erase(pending_, op);
}

}  // namespace eng
