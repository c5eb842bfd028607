#pragma once
// Weak references to engine objects.
//
// Every object carries a shared life token. A Ref keeps the token, never the object, so once the
// object is destroyed every Ref to it tests as empty instead of dangling.

#include <cstdint>
#include <memory>
#include <type_traits>

namespace eng {

class Object;

struct LifeToken {
  Object* target = nullptr;
};

// Base of everything a scene can point at: scene objects and their components.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  bool IsAlive() const { return life_->target != nullptr; }
  uint64_t InstanceId() const { return instanceId_; }
  const std::shared_ptr<LifeToken>& Life() const { return life_; }

 protected:
  // Called by the runtime when the object is destroyed; every Ref to it turns empty.
  void Kill() { life_->target = nullptr; }
  friend class Runtime;

 private:
  std::shared_ptr<LifeToken> life_;
  uint64_t instanceId_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p) {
    if (p) life_ = static_cast<const Object*>(p)->Life();
  }
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : ptr_(other.Get()) {
    if (ptr_) life_ = other.Token();
  }

  T* Get() const { return (life_ && life_->target) ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() {
    life_.reset();
    ptr_ = nullptr;
  }
  // The pointer the reference was made with, alive or not (for re-mapping copies).
  T* Raw() const { return ptr_; }
  const std::shared_ptr<LifeToken>& Token() const { return life_; }

  template <class U>
  bool operator==(const Ref<U>& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }

 private:
  std::shared_ptr<LifeToken> life_;
  T* ptr_ = nullptr;
};

// A reference of another type to the same object, empty when the object is not a T.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& r) {
  return Ref<T>(dynamic_cast<T*>(r.Get()));
}

}  // namespace eng
