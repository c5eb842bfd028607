#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a transform and a list of components.
//
// Objects are created and destroyed through the Runtime (Runtime::CreateObject, Instantiate,
// Destroy); keep Ref<GameObject> rather than raw pointers anywhere the object may outlive the call.

#include <any>
#include <iosfwd>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "engine/scene/Types.h"

namespace eng {

class Runtime;
class GameObject;
struct TypeInfo;

// An object's tag. It reads as the text it holds; setting one tells the runtime, which keeps a list
// of the objects of each tag for its finders.
class ObjectTag {
 public:
  ObjectTag(const ObjectTag&) = delete;
  ObjectTag& operator=(const ObjectTag& other) { return *this = other.value_; }
  ObjectTag& operator=(std::string value);
  operator const std::string&() const { return value_; }
  const std::string& str() const { return value_; }
  friend bool operator==(const ObjectTag& a, const ObjectTag& b) { return a.value_ == b.value_; }
  friend bool operator==(const ObjectTag& a, const std::string& b) { return a.value_ == b; }
  friend bool operator==(const ObjectTag& a, const char* b) { return a.value_ == b; }
  friend std::ostream& operator<<(std::ostream& out, const ObjectTag& tag);

 private:
  friend class GameObject;
  explicit ObjectTag(GameObject& owner) : owner_(&owner) {}
  GameObject* owner_;
  std::string value_ = "Untagged";
};

class GameObject final : public Object {
 public:
  std::string name;
  ObjectTag tag{*this};
  int layer = 0;

  Runtime& runtime() const { return *runtime_; }
  Transform& transform() const { return *transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);
  bool CompareTag(const std::string& t) const { return tag == t; }
  // Kept across scene loads (set on a root object; its children come with it).
  void DontDestroyOnLoad();
  bool survivesSceneLoad() const;
  bool IsTemplate() const { return isTemplate_; }
  uint64_t CreationOrder() const { return creationOrder_; }

  // Components. The transform is always the first one.
  template <class T>
  T* AddComponent();
  Component* AddComponentByType(const TypeInfo& type);
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // Self first, then children depth first; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // Self first, then each parent in turn.
  template <class T>
  T* GetComponentInParent() const;
  Component* GetComponentByName(const std::string& typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Named messages with at most one argument; a missing receiver is no error.
  void SendMessage(const std::string& message, const std::any& arg = {});
  void SendMessageUpwards(const std::string& message, const std::any& arg = {});
  void BroadcastMessage(const std::string& message, const std::any& arg = {});

  // The runtime's hierarchy version at the last change within this object's tree: a component
  // added or destroyed, an object destroyed or joining it (Runtime::HierarchyVersion).
  uint64_t SubtreeVersion() const { return subtreeVersion_; }

  // Internal: the object's parent changed; keeps the cached activeInHierarchy in step with the tree.
  void RefreshActiveInHierarchy();
  // Internal: the components (in order) for which handles() holds, remembered per key until a
  // component joins or leaves, so a dispatcher sent every step need not test each one again.
  // handles() must depend only on what a component is, not on its state.
  const std::vector<Component*>& HandlersFor(const void* key, bool (*handles)(const Component&)) const;

 private:
  friend class Runtime;
  friend class SceneBuilder;
  friend class ObjectTag;
  GameObject(Runtime& rt, std::string objectName);
  Component* Attach(std::unique_ptr<Component> c, const TypeInfo* type);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;
  void ForgetHandlers() { handlers_.clear(); }
  void UpdateActiveInHierarchy();

  Runtime* runtime_;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool registered_ = false;  // known to the runtime (not a template, not a half-built scene)
  bool isTemplate_ = false;
  bool survives_ = false;
  bool destroyed_ = false;
  bool destroying_ = false;  // its OnDestroy notices are running; destroying it again is a no-op
  mutable bool scanned_ = false;  // the runtime's finders have read its components
  mutable bool tagRead_ = false;  // the runtime's tag lists have read its tag
  uint64_t creationOrder_ = 0;
  uint64_t subtreeVersion_ = 0;
  struct HandlerList {
    const void* key;
    std::vector<Component*> components;
  };
  mutable std::vector<HandlerList> handlers_;
};

template <class T>
T* GameObject::AddComponent() {
  static_assert(std::is_base_of_v<Component, T>);
  return static_cast<T*>(AddComponentByType(TypeInfoFor<T>()));
}

template <class T>
T* GameObject::GetComponent() const {
  for (auto& c : components_) {
    if (c->IsAlive()) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_) {
    if (c->IsAlive()) {
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
  }
  return out;
}

template <class T>
void GameObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
  if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return;
  if (!includeInactive && isTemplate_ && !activeSelf_) return;
  for (auto& c : components_) {
    if (!c->IsAlive()) continue;
    if (auto* t = dynamic_cast<T*>(c.get())) {
      out.push_back(t);
      if (firstOnly) return;
    }
  }
  for (Transform* child : transform_->children()) {
    child->gameObject().CollectInChildren(out, includeInactive, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive, true);
  return out.empty() ? nullptr : out.front();
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  CollectInChildren(out, includeInactive, false);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (Transform* t = transform_; t; t = t->parent()) {
    if (T* c = t->gameObject().GetComponent<T>()) return c;
  }
  return nullptr;
}

}  // namespace eng
