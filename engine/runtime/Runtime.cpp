/*
 * Runs one device: it owns the objects, modules, routines, clock and store, and Step takes them
 * through a frame in a fixed order. Component hooks run through Guarded or Dispatch, which log an
 * exception and carry on with the next component. Destruction has two stages: the notices and
 * flags come first, while the memory stays until Compact at the end of the frame, so raw pointers
 * held by running loops stay usable. A Scope, opened by Step among others, makes this runtime the
 * thread's current one.
 */
#include "engine/runtime/Runtime.h"

#include <algorithm>
#include <fstream>

#include "engine/runtime/Format.h"
#include "engine/scene/Scenes.h"
#include "engine/scene/Templates.h"
#include "engine/store/KeyValueStore.h"

namespace eng {

namespace {
// One slot per thread, so runtimes stepped on different threads do not see each other; it is null
// outside any Scope.
thread_local Runtime* tCurrent = nullptr;
}

// One started coroutine and what it waits for. Entries live behind unique_ptr, so `parent` and
// references to an entry survive growth of routines_. `ownerLife` tells whether `owner` is still
// alive.
struct Runtime::RoutineEntry {
  RoutineId id = 0;
  Routine::Handle handle;
  Behaviour* owner = nullptr;
  std::shared_ptr<LifeToken> ownerLife;
  bool stopsOnDeactivate = true;
  bool isInvoke = false;
  RoutineEntry* parent = nullptr;   // waiting for this one to finish
  bool waitingForChild = false;
  double resumeAt = 0.0;
  int64_t resumeFrame = 0;
  int64_t requestFrame = 0;
  bool finished = false;
};

Runtime* Runtime::Current() { return tCurrent; }

Runtime::Scope::Scope(Runtime& rt) : previous_(tCurrent) { tCurrent = &rt; }
// Restoring the previous pointer rather than null lets scopes nest, as when a hook of one runtime
// calls into another.
Runtime::Scope::~Scope() { tCurrent = previous_; }

Runtime::Runtime(RuntimeOptions options) : options_(std::move(options)), random_(options_.seed) {
  startedAt_ = std::chrono::steady_clock::now();
  log_.SetEchoLevel(options_.echoLevel);
  if (!options_.deviceName.empty()) log_.SetPrefix(options_.deviceName + " ");
  log_.SetFrameSource([this] { return clock_.frameCount; });
  auto report = [this](const std::string& line) { log_.Error(line); };
  if (!options_.storePath.empty()) {
    std::string error;
    // The device's own file: a second game on the same folder is refused instead of writing over it.
    store_ = KeyValueStore::Open(options_.storePath, report, &error, KeyValueStore::Sharing::Exclusive);
    if (!store_) {
      log_.Error("store: " + error + "; keeping this run's values in memory only");
    }
  }
  if (!store_) store_ = KeyValueStore::OpenInMemory(report);
  templates_ = std::make_unique<Templates>(*this);
  scenes_ = std::make_unique<Scenes>(*this);
}

// Shutdown comes first, so the quit hooks still find everything in place. Coroutine frames go
// before the objects their locals may point to, and modules go last, after the objects, templates
// and scenes that may use them.
Runtime::~Runtime() {
  Scope scope(*this);
  Shutdown();
  // Tear everything down without notices: the device is gone.
  for (auto& e : routines_) {
    if (e->handle) e->handle.destroy();
  }
  routines_.clear();
  for (auto& obj : objects_) obj->Kill();
  objects_.clear();
  scans_.clear();
  graveyard_.clear();
  deadComponents_.clear();
  templates_.reset();
  scenes_.reset();
  modulesGone_ = true;
  moduleAnswers_.clear();
  modules_.clear();
}

// An exact type match wins over a module that merely casts to the type, whatever the order of
// addition; among casts the first added wins. The answer, null included, is stored in the slot
// with the module count of that moment, which lets a reader notice that modules were added since.
Module* Runtime::FindModule(size_t slot, std::type_index type, Module* (*cast)(Module*)) const {
  Module* found = nullptr;
  for (auto& [t, m] : modules_) {
    if (t == type) {
      found = m.get();
      break;
    }
  }
  if (!found) {
    for (auto& [t, m] : modules_) {
      if (Module* p = m ? cast(m.get()) : nullptr) {
        found = p;
        break;
      }
    }
  }
  if (modulesGone_) return found;
  if (slot >= moduleAnswers_.size()) moduleAnswers_.resize(slot + 1);
  moduleAnswers_[slot] = {found, modules_.size()};
  return found;
}

// ---- clock ----------------------------------------------------------------------------------

void Runtime::SetFixedDeltaTime(float dt) {
  // Zero would keep the loop in RunFixedSteps from ever ending; out-of-range values and NaN leave
  // the old step in place.
  if (dt > 0.0f && dt < 10.0f) clock_.fixedDeltaTime = dt;
}

void Runtime::SetTimeScale(float scale) { clock_.timeScale = std::max(0.0f, scale); }

void Runtime::StepFrames(int frames, float dt) {
  for (int i = 0; i < frames && !quitRequested_; ++i) Step(dt);
}

void Runtime::RunFor(double seconds, float dt) {
  if (dt <= 0.0f) return;
  // The small margin keeps rounding in the sum from adding a frame: RunFor(1.0, 0.25) from time 0
  // makes four steps.
  double end = clock_.realtimeSinceStartup + seconds - 1e-9;
  while (clock_.realtimeSinceStartup < end && !quitRequested_) Step(dt);
}

void Runtime::Step(float dt) {
  Scope scope(*this);
  // Written as a negation so that NaN, which fails the comparison, becomes 0 as well.
  if (!(dt >= 0.0f)) dt = 0.0f;
  clock_.frameCount++;
  clock_.unscaledDeltaTime = dt;
  clock_.realtimeSinceStartup += dt;
  // The cap applies to game time only. With a maximum of 0.1 and a scale of 2, a frame of 0.5 s
  // adds 0.5 to the real clock and 0.2 to the game clock, so a long stall does not set off a flood
  // of fixed steps.
  float scaled = std::min(dt, clock_.maximumDeltaTime) * clock_.timeScale;
  clock_.deltaTime = scaled;
  clock_.time += scaled;

  for (auto& [type, m] : modules_) m->BeginFrame();
  RunStarts();
  RunFixedSteps();
  clock_.deltaTime = scaled;
  Dispatch(updates_, &Behaviour::Update, "Update");
  RunRoutines(WaitRequest::Kind::Frames);
  Dispatch(lateUpdates_, &Behaviour::LateUpdate, "LateUpdate");
  for (auto& [type, m] : modules_) m->LateFrame();

  bool driven = false;
  for (auto& [type, m] : modules_) {
    if (m->DrivesGuiPasses()) {
      m->RunGuiPasses();
      driven = true;
      break;
    }
  }
  if (!driven && !guis_.empty() && options_.drawsPicture) RunGuiPass();
  RunRoutines(WaitRequest::Kind::EndOfFrame);

  // The order matters: doomed objects go before a pending scene change, Compact frees what both
  // left behind, and the store commits last so that it includes what modules write in EndFrame.
  ProcessDestruction();
  scenes_->ProcessPending();
  Compact();
  for (auto& [type, m] : modules_) m->EndFrame();
  store_->CommitFrame();
}

// Cached search for components that cast to a type. Because new objects are appended to objects_,
// a scan goes on where it stopped: after reading 100 objects and the creation of 3 more, the next
// call reads 3. A changed scanEpoch_ throws the list away and starts over. Hits may include
// destroyed components, since nothing here filters them.
const Runtime::TypeScan& Runtime::ScanFor(std::type_index type, void* (*cast)(Component*)) const {
  TypeScan& scan = scans_[type];
  if (scan.epoch != scanEpoch_) {
    scan.epoch = scanEpoch_;
    scan.objectsRead = 0;
    scan.hits.clear();
  }
  for (; scan.objectsRead < objects_.size(); ++scan.objectsRead) {
    const GameObject& obj = *objects_[scan.objectsRead];
    obj.scanned_ = true;
    for (const auto& c : obj.components_) {
      if (void* p = cast(c.get())) scan.hits.push_back({&obj, c.get(), p});
    }
  }
  return scan;
}

const Runtime::TagScan& Runtime::ScanForTag(const std::string& tag) const {
  TagScan& scan = tagScans_[tag];
  if (scan.epoch != tagEpoch_) {
    scan.epoch = tagEpoch_;
    scan.objectsRead = 0;
    scan.hits.clear();
  }
  for (; scan.objectsRead < objects_.size(); ++scan.objectsRead) {
    GameObject& obj = *objects_[scan.objectsRead];
    obj.tagRead_ = true;
    if (obj.tag == tag) scan.hits.push_back(&obj);
  }
  return scan;
}

void Runtime::DropDestroyedFromScans() {
  // Before the destroyed objects leave objects_: each list forgets them and counts what it read again.
  std::vector<size_t> destroyedBefore(objects_.size() + 1, 0);
  // destroyedBefore[i] counts the destroyed among the first i objects. With A, x, B, x, C, where x
  // is destroyed, and a scan that has read 4, entry 4 is 2, so objectsRead becomes 2: the index of
  // C, still unread, once the list is compacted.
  for (size_t i = 0; i < objects_.size(); ++i) destroyedBefore[i + 1] = destroyedBefore[i] + (objects_[i]->destroyed_ ? 1 : 0);
  if (destroyedBefore.back() == 0) return;
  for (auto& [type, scan] : scans_) {
    if (scan.epoch != scanEpoch_) continue;
    std::erase_if(scan.hits, [](const TypeScan::Hit& h) { return h.object->destroyed_; });
    scan.objectsRead -= destroyedBefore[std::min(scan.objectsRead, objects_.size())];
  }
  for (auto& [tag, scan] : tagScans_) {
    if (scan.epoch != tagEpoch_) continue;
    std::erase_if(scan.hits, [](const GameObject* obj) { return obj->destroyed_; });
    scan.objectsRead -= destroyedBefore[std::min(scan.objectsRead, objects_.size())];
  }
}

void Runtime::RunGuiPass() {
  // RunFixedSteps sets the counter to -1 in each frame, so the first pass is number 0.
  ++guiPass_;
  Dispatch(guis_, &Behaviour::OnGUI, "OnGUI");
}

void Runtime::RunFixedSteps() {
  const float fdt = clock_.fixedDeltaTime;
  // Fixed time catches up with game time in whole steps and the rest waits for later frames: with
  // a step of 0.02, a frame of 0.05 runs two and leaves 0.01. The margin makes up for rounding.
  // The step was read once above, so a hook that changes it affects the next frame.
  while (clock_.fixedTime + fdt <= clock_.time + 1e-6) {
    clock_.fixedTime += fdt;
    clock_.inFixedStep = true;
    clock_.deltaTime = fdt;
    Dispatch(fixedUpdates_, &Behaviour::FixedUpdate, "FixedUpdate");
    for (auto& [type, m] : modules_) m->FixedStep(fdt);
    RunRoutines(WaitRequest::Kind::FixedStep);
    clock_.inFixedStep = false;
  }
  guiPass_ = -1;
}

template <class F>
void Runtime::Guarded(Component& c, const char* hook, F&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    log_.Error(std::string(hook) + " of " + c.TypeName() + " on \"" + c.gameObject().name + "\" failed: " + e.what());
  } catch (...) {
    log_.Error(std::string(hook) + " of " + c.TypeName() + " on \"" + c.gameObject().name + "\" failed");
  }
}

void Runtime::Dispatch(std::vector<Behaviour*>& list, void (Behaviour::*hook)(), const char* name) {
  // New entries appended during the loop are not started yet, so they are skipped this frame.
  // The behaviours and their objects lie all over the heap and are seldom still in the cache from
  // the last frame: fetch a few entries ahead so the checks below do not wait on each in turn.
  constexpr size_t kAhead = 4;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i + kAhead < list.size()) __builtin_prefetch(list[i + kAhead]);
    if (i + kAhead / 2 < list.size()) __builtin_prefetch(list[i + kAhead / 2]->owner_);
    Behaviour* b = list[i];
    // Destroyed behaviours stay in the list until Compact, so the flags are checked for each entry
    // right before the call; an earlier hook in this same pass may have changed them.
    if (b->destroyed_ || !b->started_ || !b->enabled_ || !b->owner_->activeInHierarchy_) continue;
    try {
      (b->*hook)();
    } catch (const std::exception& e) {
      log_.Error(std::string(name) + " of " + b->TypeName() + " on \"" + b->gameObject().name +
                 "\" failed: " + e.what());
    } catch (...) {
      log_.Error(std::string(name) + " of " + b->TypeName() + " failed");
    }
  }
}

void Runtime::RunStarts() {
  // Start may create objects whose Start must also run before their first frame.
  for (size_t round = 0; round < 64 && !pendingStart_.empty(); ++round) {
    std::vector<Component*> batch;
    // Starts that create components push them onto the emptied list for the next round, so `batch`
    // is not altered while it is walked. After 64 rounds the rest wait for the next frame, which
    // keeps a Start that creates its own kind from hanging this one.
    batch.swap(pendingStart_);
    for (Component* c : batch) {
      if (c->destroyed_ || c->started_) continue;
      auto* b = static_cast<Behaviour*>(c);
      if (!c->owner_->activeInHierarchy_ || !c->enabled_) {
        pendingStart_.push_back(c);  // starts when it is first active and enabled
        continue;
      }
      c->started_ = true;
      Guarded(*c, "Start", [b] { b->Start(); });
    }
    // Entries put back for being inactive would spin the loop, so another round needs at least one
    // that can start now.
    bool anyReady = false;
    for (Component* c : pendingStart_) {
      anyReady = anyReady || (!c->destroyed_ && !c->started_ && c->owner_->activeInHierarchy_ && c->enabled_);
    }
    if (!anyReady) break;
  }
}

// ---- lifecycle --------------------------------------------------------------------------------

void Runtime::WakeComponent(Component& c) {
  if (c.awoken_ || c.destroyed_) return;
  // Marked first, so that Awake code which leads back here does not wake the component twice.
  c.awoken_ = true;
  if (!c.IsBehaviour()) return;
  auto& b = static_cast<Behaviour&>(c);
  // Only the hooks listed in the type's record get a place in the frame lists; a behaviour without
  // a record still gets Awake and Start.
  unsigned hooks = c.type_ ? c.type_->hooks : 0;
  if (hooks & kHookFixedUpdate) fixedUpdates_.push_back(&b);
  if (hooks & kHookUpdate) updates_.push_back(&b);
  if (hooks & kHookLateUpdate) lateUpdates_.push_back(&b);
  if (hooks & kHookOnGUI) guis_.push_back(&b);
  pendingStart_.push_back(&c);
  Guarded(c, "Awake", [&b] { b.Awake(); });
}

void Runtime::Activate(GameObject& obj) {
  // Awake and OnEnable per component in order, then the children.
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    Component& c = *obj.components_[i];
    if (c.destroyed_ || !obj.activeInHierarchy_) continue;
    WakeComponent(c);
    // Everything is tested again because Awake may have disabled, destroyed or deactivated what it
    // belongs to. enabledCalled_ pairs the notices: OnDisable goes only to a component that got
    // OnEnable.
    if (c.IsBehaviour() && c.enabled_ && !c.enabledCalled_ && !c.destroyed_ && obj.activeInHierarchy_) {
      c.enabledCalled_ = true;
      auto& b = static_cast<Behaviour&>(c);
      Guarded(c, "OnEnable", [&b] { b.OnEnable(); });
    }
  }
}

void Runtime::Deactivate(GameObject& obj) {
  // Index loop: OnDisable may destroy a sibling, which takes it out of the list.
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    Component& c = *obj.components_[i];
    if (c.IsBehaviour() && c.enabledCalled_ && !c.destroyed_) {
      c.enabledCalled_ = false;
      auto& b = static_cast<Behaviour&>(c);
      Guarded(c, "OnDisable", [&b] { b.OnDisable(); });
    }
  }
  for (auto& e : routines_) {
    // The life token is tested before `owner` is followed. Invokes have stopsOnDeactivate off and
    // so keep running on an inactive object.
    if (!e->finished && e->stopsOnDeactivate && e->ownerLife->target && &e->owner->gameObject() == &obj) {
      e->finished = true;
    }
  }
}

void Runtime::OnObjectActiveChanged(GameObject& obj, bool nowActive) {
  if (!obj.registered_) return;
  Scope scope(*this);
  if (nowActive) {
    Activate(obj);
  } else {
    Deactivate(obj);
  }
}

void Runtime::HierarchyChanged(GameObject& at) {
  ++hierarchyVersion_;
  // The new number goes to the object and each ancestor, so comparing subtreeVersion_ with a
  // remembered value shows whether a change was reported at or below that object.
  for (Transform* t = &at.transform(); t; t = t->parent()) t->gameObject().subtreeVersion_ = hierarchyVersion_;
}

void Runtime::OnComponentAdded(Component& c) {
  c.creationOrder_ = nextCreationOrder_++;
  HierarchyChanged(*c.owner_);
  ComponentsChanged(*c.owner_);
  if (!c.owner_->registered_ || !c.owner_->activeInHierarchy_) return;
  Scope scope(*this);
  WakeComponent(c);
  if (c.IsBehaviour() && c.enabled_ && !c.destroyed_ && c.owner_->activeInHierarchy_ && !c.enabledCalled_) {
    c.enabledCalled_ = true;
    auto& b = static_cast<Behaviour&>(c);
    Guarded(c, "OnEnable", [&b] { b.OnEnable(); });
  }
}

void Runtime::OnBehaviourEnabledChanged(Behaviour& b, bool nowEnabled) {
  if (!b.owner_->registered_ || !b.owner_->activeInHierarchy_ || b.destroyed_) return;
  Scope scope(*this);
  if (nowEnabled && !b.enabledCalled_) {
    WakeComponent(b);
    b.enabledCalled_ = true;
    Guarded(b, "OnEnable", [&b] { b.OnEnable(); });
  } else if (!nowEnabled && b.enabledCalled_) {
    b.enabledCalled_ = false;
    Guarded(b, "OnDisable", [&b] { b.OnDisable(); });
  }
}

// ---- objects ----------------------------------------------------------------------------------

std::unique_ptr<GameObject> Runtime::MakeUnregisteredObject(const std::string& name) {
  auto obj = std::unique_ptr<GameObject>(new GameObject(*this, name));
  obj->creationOrder_ = nextCreationOrder_++;
  return obj;
}

void Runtime::RegisterTree(GameObject& obj, std::vector<std::unique_ptr<GameObject>>& owned) {
  obj.registered_ = true;
  obj.isTemplate_ = false;
  for (Transform* child : obj.transform().children()) RegisterTree(child->gameObject(), owned);
}

void Runtime::AdoptLoadedObjects(std::vector<std::unique_ptr<GameObject>> all, bool activate) {
  Scope scope(*this);
  std::vector<GameObject*> adopted;
  for (auto& obj : all) {
    obj->registered_ = true;
    obj->isTemplate_ = false;
    adopted.push_back(obj.get());
    objects_.push_back(std::move(obj));
  }
  // Cache the active state top-down first, then wake in order: every object of the batch exists
  // (and can be found) before the first Awake runs.
  for (GameObject* obj : adopted) {
    Transform* p = obj->transform().parent();
    // Reads the parent's cached flag, so parents must stand before their children in the batch, as
    // CloneTree returns them.
    obj->activeInHierarchy_ = obj->activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
  }
  if (!activate) return;
  for (GameObject* obj : adopted) {
    if (obj->activeInHierarchy_ && !obj->destroyed_) Activate(*obj);
  }
}

GameObject* Runtime::CreateObject(const std::string& name, Transform* parent) {
  auto obj = MakeUnregisteredObject(name);
  GameObject* raw = obj.get();
  if (parent) raw->transform().SetParent(parent, false);
  std::vector<std::unique_ptr<GameObject>> batch;
  batch.push_back(std::move(obj));
  AdoptLoadedObjects(std::move(batch), true);
  return raw;
}

// Makes the copies in two stages: first the objects and bare components, filling `map` from old to
// new, then the field values. A field can point to something later in the tree, which has no copy
// until the first stage is over. The result lists the root first and parents before children; the
// copies are neither registered nor awake.
std::vector<std::unique_ptr<GameObject>> Runtime::CloneTree(const GameObject& original, bool asTemplate) {
  // Copy the tree, then re-point every reference into the original tree at the copy.
  struct Mapper : RefMapper {
    std::unordered_map<Object*, Object*> map;
    Object* Map(Object* o) override {
      auto it = map.find(o);
      // A reference to something outside the tree has no entry and keeps pointing at the same
      // object.
      return it == map.end() ? o : it->second;
    }
  } mapper;
  std::vector<std::pair<const Component*, Component*>> pairs;

  std::function<std::unique_ptr<GameObject>(const GameObject&)> copy = [&](const GameObject& src) {
    auto dst = MakeUnregisteredObject(src.name);
    dst->tag = src.tag;
    dst->layer = src.layer;
    dst->activeSelf_ = src.activeSelf_;
    dst->isTemplate_ = asTemplate;
    Transform& st = src.transform();
    Transform& dt = dst->transform();
    dt.localPosition_ = st.localPosition_;
    dt.localRotation_ = st.localRotation_;
    dt.localScale_ = st.localScale_;
    mapper.map[const_cast<GameObject*>(&src)] = dst.get();
    mapper.map[&st] = &dt;
    for (auto& c : src.components_) {
      if (c.get() == &st || c->destroyed_ || !c->type_ || !c->type_->create) continue;
      auto made = c->type_->create();
      Component* raw = dst->Attach(std::move(made), c->type_);
      raw->enabled_ = c->enabled_;
      mapper.map[c.get()] = raw;
      pairs.emplace_back(c.get(), raw);
    }
    return dst;
  };

  std::vector<std::unique_ptr<GameObject>> extra;
  std::function<GameObject*(const GameObject&, Transform*)> build = [&](const GameObject& src, Transform* parent) {
    auto made = copy(src);
    GameObject* raw = made.get();
    if (parent) {
      raw->transform().parent_ = parent;
      parent->children_.push_back(&raw->transform());
    }
    extra.push_back(std::move(made));
    for (Transform* child : src.transform().children()) {
      if (!child->gameObject().destroyed_) build(child->gameObject(), &raw->transform());
    }
    return raw;
  };
  build(original, nullptr);

  for (auto& [from, to] : pairs) {
    // Copying carries over references into the original tree, so remap has to follow it.
    for (auto& f : from->type_->fields) f.copy(*from, *to);
    for (auto& f : to->type_->fields) f.remap(*to, mapper);
  }
  return extra;
}

GameObject* Runtime::Instantiate(const GameObject& original) {
  const Transform& t = original.transform();
  return Instantiate(original, t.position(), t.rotation(), nullptr);
}

GameObject* Runtime::Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                                 Transform* parent) {
  Scope scope(*this);
  auto batch = CloneTree(original, false);
  GameObject* raw = batch.front().get();
  if (raw->name.find("(Clone)") == std::string::npos) raw->name += "(Clone)";
  if (parent) raw->transform().SetParent(parent, false);
  // Placed after the parent is set and before adoption, so Awake already finds the object where it
  // belongs.
  raw->transform().SetPosition(position);
  raw->transform().SetRotation(rotation);
  AdoptLoadedObjects(std::move(batch), true);
  return raw;
}

GameObject* Runtime::Instantiate(const Template& t, const glm::vec3& position, const glm::quat& rotation,
                                 Transform* parent) {
  if (!t.Get()) {
    log_.Error("Instantiate: template \"" + t.name + "\" is not loaded");
    return nullptr;
  }
  return Instantiate(*t.Get(), position, rotation, parent);
}

// The work is put off until ProcessDestruction, so the target is still whole for the rest of the
// frame's hooks. A delay runs on game time and does not pass while the time scale is 0.
void Runtime::Destroy(Object* target, float delay) {
  if (!target || !target->IsAlive()) return;
  if (dynamic_cast<Transform*>(target)) {
    log_.Warning("Destroy: a transform cannot be removed from its object");
    return;
  }
  if (delay > 0.0f) {
    delayedDestroys_.push_back({Ref<Object>(target), clock_.time + delay});
  } else {
    destroyQueue_.push_back(Ref<Object>(target));
  }
}

// Looks at the queue only; a target with a delay still running is not counted.
bool Runtime::IsScheduledForDestruction(const Object* target) const {
  for (auto& r : destroyQueue_) {
    if (r.Get() == target) return true;
  }
  return false;
}

// The notices run before this returns, but the memory stays until Compact, so a hook may destroy
// its own component or object this way.
void Runtime::DestroyImmediate(Object* target) {
  if (!target || !target->IsAlive()) return;
  Scope scope(*this);
  if (auto* obj = dynamic_cast<GameObject*>(target)) {
    if (obj->isTemplate_ || !obj->registered_) {
      log_.Warning("DestroyImmediate: \"" + obj->name + "\" is not a scene object");
      return;
    }
    DestroyObjectNow(*obj);
  } else if (auto* c = dynamic_cast<Component*>(target)) {
    if (dynamic_cast<Transform*>(c)) return;
    DestroyComponentNow(*c);
  }
}

void Runtime::DestroyComponentNow(Component& c) {
  if (c.destroyed_) return;
  GameObject& obj = *c.owner_;
  c.destroyed_ = true;  // before the notices, so one that destroys it again is a no-op
  HierarchyChanged(obj);
  if (c.IsBehaviour()) {
    auto& b = static_cast<Behaviour&>(c);
    if (c.enabledCalled_) {
      c.enabledCalled_ = false;
      Guarded(c, "OnDisable", [&b] { b.OnDisable(); });
    }
    if (c.awoken_) Guarded(c, "OnDestroy", [&b] { b.OnDestroy(); });
  }
  c.Kill();
  for (auto& e : routines_) {
    if (e->owner == &c) e->finished = true;
  }
  auto it = std::find_if(obj.components_.begin(), obj.components_.end(), [&](auto& p) { return p.get() == &c; });
  if (it != obj.components_.end()) {
    // Parked instead of freed, since one of its own methods may be further up the call stack.
    deadComponents_.push_back(std::move(*it));
    obj.components_.erase(it);
    obj.ForgetHandlers();
    ComponentsChanged(obj);
  }
  needsCompaction_ = true;
}

void Runtime::DestroyObjectNow(GameObject& obj) {
  if (obj.destroyed_ || obj.destroying_) return;
  // Guards against re-entry while the hooks run; destroyed_ is set only after OnDestroy, so the
  // object does not yet count as destroyed inside them.
  obj.destroying_ = true;
  HierarchyChanged(obj);
  // Children first are told last: notices go parent first, like the engine always has.
  if (obj.activeInHierarchy_) {
    obj.activeInHierarchy_ = false;
    Deactivate(obj);
  }
  // Index loop: OnDestroy may add components or destroy siblings.
  for (size_t i = 0; i < obj.components_.size(); ++i) {
    Component& c = *obj.components_[i];
    if (c.IsBehaviour() && c.awoken_ && !c.destroyed_) {
      auto& b = static_cast<Behaviour&>(c);
      Guarded(c, "OnDestroy", [&b] { b.OnDestroy(); });
    }
  }
  obj.destroyed_ = true;
  // A copy, because each child takes itself out of the parent's list as it goes.
  auto children = obj.transform().children();
  for (Transform* child : children) DestroyObjectNow(child->gameObject());
  for (auto& cp : obj.components_) {
    cp->destroyed_ = true;
    cp->Kill();
  }
  for (auto& e : routines_) {
    if (e->owner && &e->owner->gameObject() == &obj) e->finished = true;
  }
  obj.Kill();
  if (Transform* p = obj.transform().parent_) {
    auto& sib = p->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), &obj.transform()), sib.end());
    obj.transform().parent_ = nullptr;
  }
  needsCompaction_ = true;
}

void Runtime::ProcessDestruction() {
  for (auto& d : delayedDestroys_) {
    if (d.target && clock_.time + 1e-9 >= d.at) {
      destroyQueue_.push_back(d.target);
      d.target.Reset();
    }
  }
  std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.target; });
  // OnDestroy may destroy more; keep going until the queue is empty.
  for (size_t round = 0; round < 16 && !destroyQueue_.empty(); ++round) {
    // The queue is moved out, since OnDestroy may add to it; what is left after 16 rounds waits
    // for the next frame.
    auto queue = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& r : queue) {
      Object* o = r.Get();
      if (!o) continue;
      if (auto* obj = dynamic_cast<GameObject*>(o)) {
        if (obj->registered_) DestroyObjectNow(*obj);
      } else if (auto* c = dynamic_cast<Component*>(o)) {
        DestroyComponentNow(*c);
      }
    }
  }
}

// Frees what the frame has marked. This happens here and not when the mark is set, because a
// routine can stop itself while it runs and a hook can destroy its own object. Pointers leave the
// lists and scans before the memory behind them goes.
void Runtime::Compact() {
  std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& e) {
    if (!e->finished) return false;
    if (e->handle) e->handle.destroy();
    return true;
  });
  if (needsCompaction_) {
    needsCompaction_ = false;
    auto dead = [](Behaviour* b) { return b->destroyed_; };
    std::erase_if(fixedUpdates_, dead);
    std::erase_if(updates_, dead);
    std::erase_if(lateUpdates_, dead);
    std::erase_if(guis_, dead);
    std::erase_if(pendingStart_, [](Component* c) { return c->destroyed_; });
    DropDestroyedFromScans();
    for (auto& obj : objects_) {
      if (obj->destroyed_) graveyard_.push_back(std::move(obj));
    }
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return !o; });
  }
  graveyard_.clear();
  deadComponents_.clear();
}

void Runtime::DestroySceneObjects() {
  // Index loop: OnDestroy may create objects (appended, and cleared with the rest).
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject& obj = *objects_[i];
    if (!obj.destroyed_ && !obj.transform().parent() && !obj.survives_) DestroyObjectNow(obj);
  }
}

void Runtime::MarkSceneLoaded() {
  clock_.sceneLoadTime = clock_.time;
  for (auto& [type, m] : modules_) m->SceneLoaded();
}

size_t Runtime::ObjectCount() const {
  size_t n = 0;
  for (auto& o : objects_) n += !o->destroyed_;
  return n;
}

// Accepts several forms: "Lamp" finds an active object of that name anywhere, "/Lamp" only one
// without a parent, and "Room/Lamp" looks for the rest of the path below an object named Room. For
// "/Room/Lamp" the leading slash is cut, `slash` is 4, `first` is "Room" and the rest is "Lamp".
// If the path fails below one Room, the search goes on to the next.
GameObject* Runtime::Find(const std::string& nameOrPath) const {
  auto slash = nameOrPath.find('/');
  std::string first = nameOrPath.substr(0, slash);
  bool rooted = !nameOrPath.empty() && nameOrPath[0] == '/';
  if (rooted) {
    std::string rest = nameOrPath.substr(1);
    slash = rest.find('/');
    first = rest.substr(0, slash);
  }
  for (auto& obj : objects_) {
    if (obj->destroyed_ || !obj->activeInHierarchy()) continue;
    if (slash == std::string::npos) {
      if (obj->name == first && (!rooted || !obj->transform().parent())) return obj.get();
      continue;
    }
    if (obj->name != first || (rooted && obj->transform().parent())) continue;
    std::string rest = (rooted ? nameOrPath.substr(1) : nameOrPath).substr(slash + 1);
    if (Transform* t = obj->transform().Find(rest); t && t->gameObject().activeInHierarchy()) return &t->gameObject();
  }
  return nullptr;
}

GameObject* Runtime::FindWithTag(const std::string& tag) const {
  for (GameObject* obj : ScanForTag(tag).hits) {
    if (!obj->destroyed_ && obj->activeInHierarchy()) return obj;
  }
  return nullptr;
}

std::vector<GameObject*> Runtime::FindGameObjectsWithTag(const std::string& tag) const {
  std::vector<GameObject*> out;
  for (GameObject* obj : ScanForTag(tag).hits) {
    if (!obj->destroyed_ && obj->activeInHierarchy()) out.push_back(obj);
  }
  return out;
}

// ---- routines ---------------------------------------------------------------------------------

RoutineId Runtime::StartRoutine(Behaviour& owner, Routine routine) {
  if (!routine.Valid()) return 0;
  if (!owner.IsAlive() || !owner.owner_->activeInHierarchy_) {
    log_.Warning("StartRoutine: " + owner.TypeName() + " on \"" + owner.gameObject().name +
                 "\" is inactive; the routine does not run");
    return 0;
  }
  auto e = std::make_unique<RoutineEntry>();
  e->id = nextRoutineId_++;
  e->handle = routine.Release();
  e->owner = &owner;
  e->ownerLife = owner.Life();
  RoutineEntry& ref = *e;
  routines_.push_back(std::move(e));
  Scope scope(*this);
  ResumeRoutine(ref);
  return ref.id;
}

void Runtime::ResumeRoutine(RoutineEntry& e) {
  if (e.finished || !e.handle) return;
  e.handle.resume();
  auto& promise = e.handle.promise();
  // The coroutine stores its exception instead of throwing it through resume(). It is logged, the
  // routine ends, and a waiting parent continues as after a normal end.
  if (promise.error) {
    try {
      std::rethrow_exception(promise.error);
    } catch (const std::exception& ex) {
      log_.Error("routine of " + e.owner->TypeName() + " failed: " + ex.what());
    } catch (...) {
      log_.Error("routine of " + e.owner->TypeName() + " failed");
    }
    e.finished = true;
  }
  if (e.handle.done()) {
    e.finished = true;
  }
  if (e.finished) {
    if (RoutineEntry* parent = e.parent) {
      // The parent continues at once, as if the child's body were its own.
      e.parent = nullptr;
      parent->waitingForChild = false;
      ResumeRoutine(*parent);
    }
    return;
  }
  WaitRequest& w = promise.wait;
  // Lets RunRoutines refuse to resume a timed wait in the frame of the request, so even
  // WaitSeconds{0} waits for the next frame.
  e.requestFrame = clock_.frameCount;
  switch (w.kind) {
    case WaitRequest::Kind::Seconds: e.resumeAt = clock_.time + w.amount; break;
    case WaitRequest::Kind::RealSeconds: e.resumeAt = clock_.realtimeSinceStartup + w.amount; break;
    case WaitRequest::Kind::Frames: e.resumeFrame = clock_.frameCount + w.frames; break;
    case WaitRequest::Kind::Child: {
      auto child = std::make_unique<RoutineEntry>();
      child->id = nextRoutineId_++;
      child->handle = Routine::Handle::from_address(w.child);
      child->owner = e.owner;
      child->ownerLife = e.ownerLife;
      child->stopsOnDeactivate = e.stopsOnDeactivate;
      child->parent = &e;
      // Set before the child runs: a child that finishes at once clears it again and resumes `e`
      // from within the call below. Nothing here touches `e` or `w` after that call, because the
      // parent may have moved on to another wait by then.
      e.waitingForChild = true;
      w.child = nullptr;
      RoutineEntry& c = *child;
      routines_.push_back(std::move(child));
      ResumeRoutine(c);
      break;
    }
    default: break;
  }
}

void Runtime::RunRoutines(WaitRequest::Kind pass) {
  // Index loop: resuming may start new routines (appended, and not due in this pass).
  size_t count = routines_.size();
  for (size_t i = 0; i < count && i < routines_.size(); ++i) {
    RoutineEntry& e = *routines_[i];
    if (e.finished || e.waitingForChild) continue;
    if (!e.ownerLife->target) {
      e.finished = true;
      continue;
    }
    const WaitRequest& w = e.handle.promise().wait;
    bool due = false;
    // This pass after Update also serves the time and predicate waits; the other passes resume
    // only waits of their own kind.
    if (pass == WaitRequest::Kind::Frames) {
      switch (w.kind) {
        case WaitRequest::Kind::Frames: due = clock_.frameCount >= e.resumeFrame; break;
        case WaitRequest::Kind::Seconds:
          due = clock_.frameCount > e.requestFrame && clock_.time + 1e-9 >= e.resumeAt;
          break;
        case WaitRequest::Kind::RealSeconds:
          due = clock_.frameCount > e.requestFrame && clock_.realtimeSinceStartup + 1e-9 >= e.resumeAt;
          break;
        case WaitRequest::Kind::Until: {
          try {
            due = !w.predicate || w.predicate();
          } catch (...) {
            // A predicate that throws counts as met, so the routine goes on instead of being asked
            // again each frame.
            due = true;
          }
          break;
        }
        case WaitRequest::Kind::None: due = clock_.frameCount > e.requestFrame; break;
        default: break;
      }
    } else {
      due = w.kind == pass;
    }
    if (due) ResumeRoutine(e);
  }
}

void Runtime::StopRoutine(RoutineId id) {
  // The routine it waits for goes with it: its entry would otherwise outlive the parent it resumes.
  // Children come after their parents in the list, so one pass reaches every level.
  for (auto& e : routines_) {
    if (e->id == id || (e->parent && e->parent->finished)) e->finished = true;
  }
}

void Runtime::StopAllRoutines(Behaviour& owner) {
  for (auto& e : routines_) {
    // Invokes share the list but are left to CancelInvokes.
    if (e->owner == &owner && !e->isInvoke) e->finished = true;
  }
}

size_t Runtime::RunningRoutines(const Behaviour* owner) const {
  size_t n = 0;
  for (auto& e : routines_) n += !e->finished && (!owner || e->owner == owner);
  return n;
}

static Routine InvokeBody(std::function<void()> fn, float delay, float period, bool repeat) {
  if (delay > 0.0f) {
    co_await WaitSeconds{delay};
  } else {
    co_await WaitFrames{1};
  }
  do {
    fn();
    if (!repeat) break;
    co_await WaitSeconds{period};
  } while (true);
}

RoutineId Runtime::Invoke(Behaviour& owner, std::function<void()> fn, float delay) {
  RoutineId id = StartRoutine(owner, InvokeBody(std::move(fn), delay, 0.0f, false));
  // The body has only reached its first wait by now and has not called `fn`, so it is still in
  // time to set these marks, which keep it going on an inactive object.
  for (auto& e : routines_) {
    if (e->id == id) {
      e->isInvoke = true;
      e->stopsOnDeactivate = false;
    }
  }
  return id;
}

RoutineId Runtime::InvokeRepeating(Behaviour& owner, std::function<void()> fn, float delay, float period) {
  if (period <= 0.0f) {
    log_.Error("InvokeRepeating: the period must be above zero");
    return 0;
  }
  RoutineId id = StartRoutine(owner, InvokeBody(std::move(fn), delay, period, true));
  for (auto& e : routines_) {
    if (e->id == id) {
      e->isInvoke = true;
      e->stopsOnDeactivate = false;
    }
  }
  return id;
}

void Runtime::CancelInvokes(Behaviour& owner) {
  for (auto& e : routines_) {
    if (e->owner == &owner && e->isInvoke) e->finished = true;
  }
}

// ---- application ------------------------------------------------------------------------------

void Runtime::Quit(int exitCode) {
  // Sets flags only: the current frame runs to its end, and StepFrames and RunFor stop before the
  // next.
  if (!quitRequested_) log_.Info("quit requested");
  quitRequested_ = true;
  exitCode_ = exitCode;
}

void Runtime::OpenURL(const std::string& url) {
  const std::string lower = fmt::ToLower(url.substr(0, 8));
  const bool web = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
  const bool printable = std::none_of(url.begin(), url.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
  if (!web || !printable || url.size() > 2048) {
    std::string shown = url.substr(0, 200);
    for (char& c : shown) {
      // Control characters such as line breaks would split the log line.
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    log_.Warning("open address refused (only http and https web addresses open): \"" + shown + "\"");
    return;
  }
  openedUrls_.push_back(url);
  log_.Info("open address: " + url);
  if (urlOpener_) urlOpener_(url);
}

bool Runtime::AppendTextToFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::app | std::ios::binary);
  if (!out) {
    log_.Error("cannot append to \"" + path + "\"");
    return false;
  }
  out << text;
  return static_cast<bool>(out);
}

// Works once, as the destructor calls it again after an explicit shutdown. Quit notices go to
// awake behaviours, disabled or inactive ones too. Modules follow in reverse order, so one added
// later can still use earlier ones, and the store is saved last to include what they all wrote.
void Runtime::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  Scope scope(*this);
  // Index loops: OnApplicationQuit may create objects or destroy components.
  for (size_t i = 0; i < objects_.size(); ++i) {
    GameObject& obj = *objects_[i];
    if (obj.destroyed_) continue;
    for (size_t k = 0; k < obj.components_.size(); ++k) {
      Component& c = *obj.components_[k];
      if (c.IsBehaviour() && c.awoken_ && !c.destroyed_) {
        auto& b = static_cast<Behaviour&>(c);
        Guarded(c, "OnApplicationQuit", [&b] { b.OnApplicationQuit(); });
      }
    }
  }
  for (auto it = modules_.rbegin(); it != modules_.rend(); ++it) it->second->Shutdown();
  if (store_) store_->Save();  // everything, running values too, and on the disk
}

}  // namespace eng
