#pragma once
// A synchronised variable: a field of a networked component that the host writes and every client
// receives. Declare it in the component's Describe with eng::net::Sync (see NetDeclarations.h).
//
//   eng::net::SyncVar<uint8_t> HP{100};
//   HP = 40;               // host: runs the change hook (field still old), stores, marks it dirty
//   uint8_t hp = HP;       // reads convert to the value
//
// On a client a received change runs the hook with the new value before the field is stored (the
// hook may store it itself); the first state a client receives is stored without hooks. Writing on
// a client only changes the local copy. Until the component is bound to its network identity (it is
// on a networked object that has woken up) a write just stores.

#include <concepts>
#include <cstdint>
#include <utility>

#include "engine/scene/FieldCodec.h"

namespace eng::net {

class NetworkBehaviour;
struct SyncDecl;

namespace detail {
// Whether a write on this behaviour runs its hook (the host with the network running).
bool WriteRunsHook(const NetworkBehaviour& owner);
// Whether writes are recorded to be sent (the host).
bool WriteMarksDirty(const NetworkBehaviour& owner);
void MarkDirty(NetworkBehaviour& owner, uint32_t bit);
void RunHook(const SyncDecl& decl, NetworkBehaviour& owner, const void* newValue);
bool HasHook(const SyncDecl& decl);
uint32_t BitOf(const SyncDecl& decl);
}  // namespace detail

class SyncVarBase {
 public:
  bool bound() const { return owner_ != nullptr; }

 protected:
  SyncVarBase() = default;
  // Copies (scene data, templates) take only the value; the binding belongs to the owner.
  SyncVarBase(const SyncVarBase&) {}
  SyncVarBase& operator=(const SyncVarBase&) { return *this; }

  NetworkBehaviour* owner_ = nullptr;
  const SyncDecl* decl_ = nullptr;
  bool inHook_ = false;

 private:
  friend class NetworkBehaviour;
  void Bind(NetworkBehaviour* owner, const SyncDecl* decl) {
    owner_ = owner;
    decl_ = decl;
  }
};

template <class T>
class SyncVar : public SyncVarBase {
 public:
  using ValueType = T;

  SyncVar() = default;
  SyncVar(const T& v) : value_(v) {}  // NOLINT: a field initialiser reads naturally as a value
  SyncVar(const SyncVar& o) : SyncVarBase(o), value_(o.value_) {}
  // Copying into a fresh copy (a clone being made) takes the value; into a live field it is a write.
  SyncVar& operator=(const SyncVar& o) {
    if (owner_) {
      Set(o.value_);
    } else {
      value_ = o.value_;
    }
    return *this;
  }

  operator const T&() const { return value_; }
  const T& Get() const { return value_; }
  const T* operator->() const { return &value_; }

  void Set(const T& v) {
    if (owner_ && decl_ && !inHook_ && detail::HasHook(*decl_) && detail::WriteRunsHook(*owner_)) {
      // The hook sees the new value while the field still holds the old one; a write of the same
      // field from inside the hook just stores.
      T incoming = v;
      inHook_ = true;
      detail::RunHook(*decl_, *owner_, &incoming);
      inHook_ = false;
      Store(incoming);
      return;
    }
    Store(v);
  }
  SyncVar& operator=(const T& v) {
    Set(v);
    return *this;
  }

  friend bool operator==(const SyncVar& a, const T& b)
    requires std::equality_comparable<T>
  {
    return a.value_ == b;
  }

  // The layer's side: a received value, stored as it is.
  void SetRaw(const T& v) { value_ = v; }
  T& Raw() { return value_; }

 private:
  void Store(const T& v) {
    bool changed = true;
    if constexpr (std::equality_comparable<T>) changed = !(value_ == v);
    value_ = v;
    if (changed && owner_ && decl_ && detail::WriteMarksDirty(*owner_)) detail::MarkDirty(*owner_, detail::BitOf(*decl_));
  }

  T value_{};
};

}  // namespace eng::net

namespace eng {

// Scene data sets a synchronised variable's starting value like a plain field.
template <class T>
struct FieldCodec<net::SyncVar<T>> {
  static bool Read(net::SyncVar<T>& out, const nlohmann::json& j, BindContext& ctx) {
    T value = out.Get();
    if (!FieldCodec<T>::Read(value, j, ctx)) return false;
    out.SetRaw(value);
    return true;
  }
  static void Remap(net::SyncVar<T>& v, RefMapper& m) { FieldCodec<T>::Remap(v.Raw(), m); }
};

}  // namespace eng
