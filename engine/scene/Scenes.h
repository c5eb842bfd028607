#pragma once
// Scene loading. data/build.json lists the scenes in build order (the index is the build index)
// and names the layers:  {"scenes": ["start", "menu", "world"], "layers": ["Default", ...]}
// Scene files are data/scenes/<name>.json.
//
// LoadScene swaps scenes at the end of the current frame; LoadSceneAsync does it over a few frames
// with a handle that reports progress; LoadSceneNow does it at once and says why it failed. A scene
// that fails to load leaves the current one as it was. Objects marked to survive are kept.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

class Runtime;
struct BuiltTree;

struct SceneInfo {
  std::string name;
  int buildIndex = -1;
  bool IsValid() const { return !name.empty(); }
};

class SceneLoad {
 public:
  bool isDone() const { return done_; }
  float progress() const { return progress_; }
  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }
  const std::string& sceneName() const { return name_; }

 private:
  friend class Scenes;
  std::string name_;
  std::string error_;
  float progress_ = 0.0f;
  bool done_ = false;
  bool failed_ = false;
  int stage_ = 0;
  bool immediate_ = false;
  std::unique_ptr<nlohmann::json> doc_;
  std::shared_ptr<BuiltTree> tree_;
};

class Scenes {
 public:
  explicit Scenes(Runtime& rt);
  ~Scenes();

  bool LoadScene(const std::string& name);
  bool LoadScene(int buildIndex);
  // LoadScene that hands back the load, for a caller that must learn whether it failed later (a
  // file that exists but does not read).
  std::shared_ptr<const SceneLoad> LoadSceneTracked(const std::string& name);
  std::shared_ptr<SceneLoad> LoadSceneAsync(const std::string& name);
  std::shared_ptr<SceneLoad> LoadSceneAsync(int buildIndex);
  bool LoadSceneNow(const std::string& name, std::string* error = nullptr);
  // Loads a scene from a document in memory (tests, generated scenes); `name` becomes the active scene.
  bool LoadSceneFromJson(const std::string& name, const nlohmann::json& doc, std::string* error = nullptr);

  const SceneInfo& ActiveScene() const { return active_; }
  int SceneCountInBuild();
  std::string SceneNameAt(int buildIndex);
  int BuildIndexOf(const std::string& name);
  int LayerIndex(const std::string& layerName);
  std::string LayerName(int layer);
  // A requested load not yet done; while a module hears of a loaded scene, only the loads after it.
  bool HasPendingLoad() const { return !pending_.empty(); }

  // Called by the runtime at the end of each frame.
  void ProcessPending();

 private:
  void ReadBuildList();
  bool Advance(SceneLoad& op);
  bool Commit(SceneLoad& op);

  Runtime& rt_;
  bool buildListRead_ = false;
  std::vector<std::string> sceneNames_;
  std::vector<std::string> layerNames_;
  SceneInfo active_;
  std::vector<std::shared_ptr<SceneLoad>> pending_;
};

}  // namespace eng
