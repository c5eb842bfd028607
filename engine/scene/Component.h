#pragma once
// Components: the pieces of behaviour and data attached to scene objects.
//
// A Component is data on an object (a transform, a collider). A Behaviour adds an enabled flag and
// the lifecycle hooks the runtime calls:
//   Awake       when the object is first active (at load, at creation, or on first activation)
//   OnEnable    each time it becomes active and enabled; OnDisable the reverse
//   Start       once, before its first frame
//   FixedUpdate every fixed step; Update every frame; LateUpdate after every frame
//   OnGUI       on each immediate-mode interface pass
//   OnDestroy   when it or its object is destroyed
//   OnApplicationQuit when the device quits
// Only hooks a type overrides are dispatched, so an empty hook costs nothing per frame.

#include <any>
#include <string>

#include "engine/scene/Ref.h"

namespace eng {

class GameObject;
class Transform;
class Runtime;
struct TypeInfo;

class Component : public Object {
 public:
  ~Component() override = default;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  Runtime& runtime() const;
  const TypeInfo* Type() const { return type_; }
  const std::string& TypeName() const;
  uint64_t CreationOrder() const { return creationOrder_; }

  // Components that can be switched off (Behaviours) override these.
  virtual bool IsBehaviour() const { return false; }
  bool IsActiveAndEnabled() const;

 protected:
  bool EnabledFlag() const { return enabled_; }
  void SetEnabledFlag(bool on) { enabled_ = on; }

 private:
  friend class GameObject;
  friend class Runtime;
  friend class SceneBuilder;
  GameObject* owner_ = nullptr;
  const TypeInfo* type_ = nullptr;
  uint64_t creationOrder_ = 0;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;
  bool destroyed_ = false;
  bool enabled_ = true;
};

class Behaviour : public Component {
 public:
  bool IsBehaviour() const override { return true; }
  bool enabled() const;
  void SetEnabled(bool on);

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnGUI() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationQuit() {}
};

// Which hooks a type overrides, found at compile time.
enum HookBits : unsigned {
  kHookFixedUpdate = 1u << 0,
  kHookUpdate = 1u << 1,
  kHookLateUpdate = 1u << 2,
  kHookOnGUI = 1u << 3,
};

template <class T>
constexpr unsigned HooksOf() {
  if constexpr (!std::is_base_of_v<Behaviour, T>) {
    return 0;
  } else {
    unsigned bits = 0;
    if (!std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>) bits |= kHookFixedUpdate;
    if (!std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>) bits |= kHookUpdate;
    if (!std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>) bits |= kHookLateUpdate;
    if (!std::is_same_v<decltype(&T::OnGUI), void (Behaviour::*)()>) bits |= kHookOnGUI;
    return bits;
  }
}

}  // namespace eng
