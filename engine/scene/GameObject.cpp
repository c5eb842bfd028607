/*
 * Carries out object identity, component ownership, active state and message sending for scene
 * objects. State is changed here first and the runtime is told afterwards, so its callbacks see
 * the new values; reparenting is the exception, where the runtime hears of the move before active
 * flags are worked out. An object's effective active state is cached and pushed down the transform
 * tree whenever it changes. Messages go to lists of Refs gathered beforehand, because receivers
 * may change the tree or destroy one another.
 */
#include "engine/scene/GameObject.h"

#include <atomic>
#include <ostream>

#include "engine/runtime/Runtime.h"

namespace eng {

namespace {
// Atomic, so objects made on different threads still get distinct ids. Counting starts at 1.
std::atomic<uint64_t> gNextInstanceId{1};
}

Object::Object() : life_(std::make_shared<LifeToken>(LifeToken{this})), instanceId_(gNextInstanceId++) {}
// The token is shared and can outlive the object; clearing its target is how remaining holders
// learn that the object is gone.
Object::~Object() { life_->target = nullptr; }

// Assigning the same tag does nothing and sends no notice. Otherwise the new value is in place
// before the runtime hears of it, and the old one is not passed on.
ObjectTag& ObjectTag::operator=(std::string value) {
  if (value == value_) return *this;
  value_ = std::move(value);
  owner_->runtime().OnTagChanged(*owner_);
  return *this;
}

std::ostream& operator<<(std::ostream& out, const ObjectTag& tag) { return out << tag.value_; }

Transform& Component::transform() const { return owner_->transform(); }
Runtime& Component::runtime() const { return owner_->runtime(); }

const std::string& Component::TypeName() const {
  static const std::string kUnknown = "Component";
  return type_ ? type_->name : kUnknown;
}

bool Component::IsActiveAndEnabled() const {
  return !destroyed_ && enabled_ && owner_->activeInHierarchy() && owner_->IsAlive();
}

bool Behaviour::enabled() const { return EnabledFlag(); }

// The runtime is told only of real changes, so repeated calls with the same value cause no further
// notices.
void Behaviour::SetEnabled(bool on) {
  if (EnabledFlag() == on) return;
  SetEnabledFlag(on);
  gameObject().runtime().OnBehaviourEnabledChanged(*this, on);
}

GameObject::GameObject(Runtime& rt, std::string objectName) : name(std::move(objectName)), runtime_(&rt) {
  auto t = std::make_unique<Transform>();
  // Set before Attach, whose runtime callback may already ask for transform(). The transform is
  // thus the first component of every object.
  transform_ = t.get();
  Attach(std::move(t), &TypeInfoFor<Transform>());
}

Component* GameObject::Attach(std::unique_ptr<Component> c, const TypeInfo* type) {
  c->owner_ = this;
  c->type_ = type;
  Component* raw = c.get();
  // Cached handler lists were built without this component, so they are dropped before it joins.
  ForgetHandlers();
  components_.push_back(std::move(c));
  runtime_->OnComponentAdded(*raw);
  return raw;
}

// Builds the list on the first request for a key and reuses it afterwards. The handles test runs
// only on that first request, so a key must always come with the same test. The reference points
// into handlers_, which a request for a new key extends, so use it promptly.
const std::vector<Component*>& GameObject::HandlersFor(const void* key, bool (*handles)(const Component&)) const {
  for (auto& h : handlers_) {
    if (h.key == key) return h.components;
  }
  HandlerList list{key, {}};
  for (auto& c : components_) {
    if (handles(*c)) list.components.push_back(c.get());
  }
  handlers_.push_back(std::move(list));
  return handlers_.back().components;
}

Component* GameObject::AddComponentByType(const TypeInfo& type) {
  if (!type.create) {
    runtime_->log().Error("AddComponent: " + type.name + " cannot be created");
    return nullptr;
  }
  if (destroyed_) return nullptr;
  return Attach(type.create(), &type);
}

Component* GameObject::GetComponentByName(const std::string& typeName) const {
  for (auto& c : components_) {
    if (c->IsAlive() && c->TypeName() == typeName) return c.get();
  }
  return nullptr;
}

void GameObject::SetActive(bool on) {
  // Only the object's own flag changes here; under an inactive parent the effective state stays
  // false.
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  UpdateActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
  runtime_->HierarchyChanged(*this);
  UpdateActiveInHierarchy();
}

void GameObject::UpdateActiveInHierarchy() {
  Transform* p = transform_->parent();
  bool now = activeSelf_ && (!p || p->gameObject().activeInHierarchy_) && !destroyed_;
  // Until the object is registered, flags are worked out silently, with no runtime callbacks, and
  // children are always visited.
  if (!registered_) {
    activeInHierarchy_ = now;
    for (Transform* child : transform_->children()) child->gameObject().UpdateActiveInHierarchy();
    return;
  }
  // Children depend on this object only through this flag, so an unchanged value ends the walk.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (now) {
    runtime_->OnObjectActiveChanged(*this, true);
    // Loops over a copy, since callbacks may alter the child list. Activation runs parent first,
    // and deactivation below runs children first.
    for (Transform* child : std::vector<Transform*>(transform_->children())) {
      child->gameObject().UpdateActiveInHierarchy();
    }
  } else {
    for (Transform* child : std::vector<Transform*>(transform_->children())) {
      child->gameObject().UpdateActiveInHierarchy();
    }
    runtime_->OnObjectActiveChanged(*this, false);
  }
}

void GameObject::DontDestroyOnLoad() {
  Transform& r = transform_->root();
  if (&r != transform_) {
    runtime_->log().Warning("DontDestroyOnLoad: \"" + name + "\" is not a root object; keeping its root");
  }
  // The flag is kept on the root, where survivesSceneLoad looks, so the whole tree is kept
  // together.
  r.gameObject().survives_ = true;
}

bool GameObject::survivesSceneLoad() const { return transform_->root().gameObject().survives_; }

void GameObject::SendMessage(const std::string& message, const std::any& arg) {
  if (destroyed_) return;
  std::any value = arg;
  // Receivers may add or remove components; walk a snapshot of live ones.
  std::vector<Ref<Component>> targets;
  for (auto& c : components_) targets.emplace_back(c.get());
  for (auto& ref : targets) {
    Component* c = ref.Get();
    if (!c || !c->Type()) continue;
    const MethodInfo* m = c->Type()->FindMethod(message);
    if (!m) continue;
    try {
      // Each receiver gets a fresh copy, because invoke takes it by reference and may convert it:
      // an int turned into a float for one must not reach the next.
      std::any callArg = value;
      if (!m->invoke(*c, callArg)) {
        runtime_->log().Error("message \"" + message + "\" to " + c->TypeName() + " on \"" + name +
                              "\": the argument is of the wrong type");
      }
    } catch (const std::exception& e) {
      runtime_->log().Error("message \"" + message + "\" to " + c->TypeName() + " failed: " + e.what());
    }
  }
}

void GameObject::SendMessageUpwards(const std::string& message, const std::any& arg) {
  std::vector<Ref<GameObject>> chain;
  // The chain from this object to the root is fixed before the first send, so a receiver that
  // reparents something does not alter who is next.
  for (Transform* t = transform_; t; t = t->parent()) chain.emplace_back(&t->gameObject());
  for (auto& obj : chain) {
    if (obj) obj->SendMessage(message, arg);
  }
}

void GameObject::BroadcastMessage(const std::string& message, const std::any& arg) {
  std::vector<Ref<GameObject>> all;
  // Gathers depth first, each parent before its children; those destroyed by earlier receivers are
  // skipped when sending.
  std::function<void(GameObject&)> gather = [&](GameObject& o) {
    all.emplace_back(&o);
    for (Transform* c : o.transform().children()) gather(c->gameObject());
  };
  gather(*this);
  for (auto& obj : all) {
    if (obj) obj->SendMessage(message, arg);
  }
}

}  // namespace eng
