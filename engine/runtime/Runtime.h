#pragma once
// The Runtime: one device. It owns the clock, the scene objects, the templates and scenes, the
// timed routines, the store, the log, the random numbers and the modules.
//
// Nothing device-wide lives in a true global: a test can run a host and three clients side by side,
// stepping each in turn. While a runtime steps it is the current one (Runtime::Current()), which is
// how device-wide registries (a game's manager registry, the pointer lock) find their device.
//
// A frame (Step):
//   modules BeginFrame -> Start for new components -> fixed steps (FixedUpdate, modules FixedStep,
//   fixed-step routines) -> Update -> routines -> LateUpdate -> modules LateFrame -> interface passes
//   (OnGUI) -> end-of-frame routines -> destruction -> pending scene load -> modules EndFrame
//   (the store commits here).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/runtime/Log.h"
#include "engine/runtime/Module.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/Routine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Types.h"

namespace eng {

class KeyValueStore;
class Scenes;
class Templates;

namespace runtime_detail {
// A small number of its own for each type asked about, the same in every runtime of the process:
// module and state look-ups index by it instead of hashing or comparing type names.
inline std::atomic<size_t> nextTypeSlot{0};
template <class T>
size_t TypeSlot() {
  static const size_t slot = nextTypeSlot.fetch_add(1);
  return slot;
}
}  // namespace runtime_detail

struct Clock {
  double time = 0.0;               // scaled game time at the start of this frame's updates
  float deltaTime = 0.0f;          // this frame (fixedDeltaTime inside FixedUpdate)
  float unscaledDeltaTime = 0.0f;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  float timeScale = 1.0f;
  double fixedTime = 0.0;
  double realtimeSinceStartup = 0.0;
  double sceneLoadTime = 0.0;
  int64_t frameCount = 0;
  bool inFixedStep = false;
  double timeSinceLevelLoad() const { return time - sceneLoadTime; }
};

struct RuntimeOptions {
  std::string dataDir = "data";      // scenes, templates, build list, assets
  std::string storePath;             // empty: an in-memory store (tests)
  std::string version = "0.1.0";
  std::string deviceName;            // prefix of log lines when several devices share a process
  uint32_t seed = 12345;
  LogLevel echoLevel = LogLevel::Warning;
  // False on a device nobody looks at (a dedicated host without a window): the immediate-mode
  // interface records no picture and purely visual per-frame work is left out. Input passes and
  // everything the game state depends on still run.
  bool drawsPicture = true;
};

class Runtime {
 public:
  explicit Runtime(RuntimeOptions options = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime* Current();
  // Makes a runtime current for a scope (Step does this itself).
  class Scope {
   public:
    explicit Scope(Runtime& rt);
    ~Scope();
   private:
    Runtime* previous_;
  };

  // Clock.
  void Step(float dt);
  void StepFrames(int frames, float dt);
  void RunFor(double seconds, float dt);
  const Clock& time() const { return clock_; }
  void SetFixedDeltaTime(float dt);
  void SetTimeScale(float scale);

  // Objects. Creation wakes the object at once when it is active; destruction happens at the end of
  // the frame (or after `delay` seconds) unless it is immediate.
  GameObject* CreateObject(const std::string& name, Transform* parent = nullptr);
  GameObject* Instantiate(const GameObject& original);
  GameObject* Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                          Transform* parent = nullptr);
  GameObject* Instantiate(const Template& t, const glm::vec3& position, const glm::quat& rotation,
                          Transform* parent = nullptr);
  void Destroy(Object* target, float delay = 0.0f);
  void DestroyImmediate(Object* target);
  bool IsScheduledForDestruction(const Object* target) const;

  // Finding. Only active objects, in creation order, unless asked otherwise.
  GameObject* Find(const std::string& nameOrPath) const;
  GameObject* FindWithTag(const std::string& tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  size_t ObjectCount() const;
  // Moves on whenever any object gains or loses a component, is destroyed or changes its parent, so
  // a list gathered from a tree stays good while it stands still. The change is also stamped on
  // the object and each of its parents (GameObject::SubtreeVersion); an object that leaves a tree
  // stamps only the tree it joins.
  uint64_t HierarchyVersion() const { return hierarchyVersion_; }
  void HierarchyChanged(GameObject& at);

  // Timed routines, owned by a behaviour.
  RoutineId StartRoutine(Behaviour& owner, Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines(Behaviour& owner);
  size_t RunningRoutines(const Behaviour* owner = nullptr) const;
  // Calls `fn` after `delay` seconds; repeating calls every `period` seconds until cancelled. These
  // keep running while the object is inactive and stop when the owner is destroyed.
  RoutineId Invoke(Behaviour& owner, std::function<void()> fn, float delay);
  RoutineId InvokeRepeating(Behaviour& owner, std::function<void()> fn, float delay, float period);
  void CancelInvokes(Behaviour& owner);

  // Scenes and templates.
  Scenes& scenes() { return *scenes_; }
  Templates& templates() { return *templates_; }
  const std::string& dataDir() const { return options_.dataDir; }

  // The device's services.
  Log& log() { return log_; }
  Random& random() { return random_; }
  KeyValueStore& store() { return *store_; }
  const std::string& version() const { return options_.version; }
  const RuntimeOptions& options() const { return options_; }

  // Application services.
  void Quit(int exitCode = 0);
  bool QuitRequested() const { return quitRequested_; }
  int ExitCode() const { return exitCode_; }
  // Opens a web address (http or https) in the system browser; headless runs only record it. Any
  // other address (file:, a program's own scheme, text with control characters) is refused with a
  // log line: addresses come from settings and scene data, and must not start other programs.
  void OpenURL(const std::string& url);
  const std::vector<std::string>& OpenedURLs() const { return openedUrls_; }
  void SetUrlOpener(std::function<void(const std::string&)> opener) { urlOpener_ = std::move(opener); }
  bool AppendTextToFile(const std::string& path, const std::string& text);
  // Sends OnApplicationQuit, shuts modules down and commits the store. Idempotent.
  void Shutdown();

  // Modules, one per type.
  template <class M, class... Args>
  M& AddModule(Args&&... args);
  template <class M>
  M* GetModule() const;
  // Device-wide state for a type, made on first use (the game's registry lives here).
  template <class S>
  S& State();

  // Interface passes: modules that draw interfaces call this once per pass.
  void RunGuiPass();
  int GuiPassIndex() const { return guiPass_; }

  // Used by the scene loader and the templates.
  void AdoptLoadedObjects(std::vector<std::unique_ptr<GameObject>> roots, bool activate);
  std::unique_ptr<GameObject> MakeUnregisteredObject(const std::string& name);
  // Copies a tree (root first, then descendants depth first), fields copied and references re-pointed.
  std::vector<std::unique_ptr<GameObject>> CloneTree(const GameObject& original, bool asTemplate);
  void DestroySceneObjects();
  void MarkSceneLoaded();
  void OnObjectActiveChanged(GameObject& obj, bool nowActive);
  void OnComponentAdded(Component& c);
  void OnTagChanged(const GameObject& obj) {
    if (obj.tagRead_) ++tagEpoch_;
  }
  void OnBehaviourEnabledChanged(Behaviour& b, bool nowEnabled);

 private:
  struct RoutineEntry;
  struct DelayedDestroy {
    Ref<Object> target;
    double at;
  };

  void RegisterTree(GameObject& obj, std::vector<std::unique_ptr<GameObject>>& owned);
  void WakeComponent(Component& c);
  void Activate(GameObject& obj);
  void Deactivate(GameObject& obj);
  void RunStarts();
  void RunFixedSteps();
  void RunRoutines(WaitRequest::Kind pass);
  void ResumeRoutine(RoutineEntry& e);
  void ProcessDestruction();
  void DestroyObjectNow(GameObject& obj);
  void DestroyComponentNow(Component& c);
  void Compact();
  template <class F>
  void Guarded(Component& c, const char* hook, F&& fn);
  void Dispatch(std::vector<Behaviour*>& list, void (Behaviour::*hook)(), const char* name);

  // Every component of the registered objects that is a T, in creation order, kept per type: the
  // finders filter these few instead of casting every component of the scene. Objects appended since
  // are read at the next find and destroyed ones leave at compaction; a component joining or leaving
  // an object already read starts every list again. Destroyed and inactive ones are filtered at
  // each find.
  struct TypeScan {
    struct Hit {
      const GameObject* object;
      const Component* component;
      void* cast;  // the component as a T*
    };
    uint64_t epoch = ~uint64_t{0};
    size_t objectsRead = 0;  // objects_[0, objectsRead) are in hits
    std::vector<Hit> hits;
  };
  template <class T>
  static void* CastTo(Component* c) {
    return dynamic_cast<T*>(c);
  }
  const TypeScan& ScanFor(std::type_index type, void* (*cast)(Component*)) const;
  // The registered objects of one tag, in creation order, kept the same way as the type lists; an
  // object already read that changes its tag starts every tag list again.
  struct TagScan {
    uint64_t epoch = ~uint64_t{0};
    size_t objectsRead = 0;
    std::vector<GameObject*> hits;
  };
  const TagScan& ScanForTag(const std::string& tag) const;
  void ComponentsChanged(const GameObject& obj) {
    if (obj.scanned_) ++scanEpoch_;
  }
  void DropDestroyedFromScans();

  RuntimeOptions options_;
  Clock clock_;
  Log log_;
  Random random_;
  std::unique_ptr<KeyValueStore> store_;
  std::unique_ptr<Scenes> scenes_;
  std::unique_ptr<Templates> templates_;

  std::vector<std::unique_ptr<GameObject>> objects_;     // registered objects, creation order
  std::vector<std::unique_ptr<GameObject>> graveyard_;   // destroyed, freed at the end of the frame
  std::vector<std::unique_ptr<Component>> deadComponents_;
  std::vector<Component*> pendingStart_;
  std::vector<Behaviour*> fixedUpdates_, updates_, lateUpdates_, guis_;
  std::vector<Ref<Object>> destroyQueue_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  RoutineId nextRoutineId_ = 1;
  uint64_t nextCreationOrder_ = 1;
  uint64_t scanEpoch_ = 0;  // bumped when an object already read gains or loses a component
  uint64_t hierarchyVersion_ = 0;
  mutable std::unordered_map<std::type_index, TypeScan> scans_;
  uint64_t tagEpoch_ = 0;
  mutable std::unordered_map<std::string, TagScan> tagScans_;
  bool needsCompaction_ = false;
  int guiPass_ = -1;

  std::vector<std::pair<std::type_index, std::unique_ptr<Module>>> modules_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
  // Answers already found, by TypeSlot: a state (never removed), and a module with the count of
  // modules it was found among (adding one asks again). Emptied before the modules go.
  struct ModuleAnswer {
    Module* module = nullptr;
    size_t among = ~size_t{0};
  };
  mutable std::vector<ModuleAnswer> moduleAnswers_;
  std::vector<void*> stateSlots_;
  bool modulesGone_ = false;
  Module* FindModule(size_t slot, std::type_index type, Module* (*cast)(Module*)) const;

  bool quitRequested_ = false;
  bool shutDown_ = false;
  int exitCode_ = 0;
  std::vector<std::string> openedUrls_;
  std::function<void(const std::string&)> urlOpener_;
  std::chrono::steady_clock::time_point startedAt_;
};

template <class T>
T* Runtime::FindObjectOfType(bool includeInactive) const {
  for (const TypeScan::Hit& hit : ScanFor(typeid(T), &CastTo<T>).hits) {
    if (hit.object->destroyed_ || (!includeInactive && !hit.object->activeInHierarchy())) continue;
    if (hit.component->IsAlive()) return static_cast<T*>(hit.cast);
  }
  return nullptr;
}

template <class T>
std::vector<T*> Runtime::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (const TypeScan::Hit& hit : ScanFor(typeid(T), &CastTo<T>).hits) {
    if (hit.object->destroyed_ || (!includeInactive && !hit.object->activeInHierarchy())) continue;
    if (hit.component->IsAlive()) out.push_back(static_cast<T*>(hit.cast));
  }
  return out;
}

template <class M, class... Args>
M& Runtime::AddModule(Args&&... args) {
  auto m = std::make_unique<M>(std::forward<Args>(args)...);
  M& ref = *m;
  modules_.emplace_back(std::type_index(typeid(M)), std::move(m));
  return ref;
}

template <class M>
M* Runtime::GetModule() const {
  // The module of exactly this type first, else the first one that is one.
  const size_t slot = runtime_detail::TypeSlot<M>();
  if (slot < moduleAnswers_.size() && moduleAnswers_[slot].among == modules_.size() && !modulesGone_) {
    return static_cast<M*>(moduleAnswers_[slot].module);
  }
  return static_cast<M*>(FindModule(slot, typeid(M), [](Module* m) -> Module* { return dynamic_cast<M*>(m); }));
}

template <class S>
S& Runtime::State() {
  const size_t slot = runtime_detail::TypeSlot<S>();
  if (slot < stateSlots_.size() && stateSlots_[slot]) return *static_cast<S*>(stateSlots_[slot]);
  auto key = std::type_index(typeid(S));
  auto it = states_.find(key);
  if (it == states_.end()) it = states_.emplace(key, std::make_shared<S>()).first;
  if (slot >= stateSlots_.size()) stateSlots_.resize(slot + 1, nullptr);
  stateSlots_[slot] = it->second.get();
  return *static_cast<S*>(it->second.get());
}

}  // namespace eng

// The runtime's entry header also brings the scene loading and template interfaces.
#include "engine/scene/Scenes.h"
#include "engine/scene/Templates.h"
