#pragma once
// The type registry: what the scene loader, the copier and named messages know about each component.
//
// A component declares its scene-data fields and its named methods once, in a static Describe:
//
//   class Door : public eng::Behaviour {
//    public:
//     VK_COMPONENT(Door)
//     float OpenAngle = 90;
//     eng::Ref<eng::GameObject> Hinge;
//     void Open();
//     void OnHit(const DamagePackage& p);
//     static void Describe(auto& t) {
//       t.Field("OpenAngle", &Door::OpenAngle);
//       t.Field("Hinge", &Door::Hinge);
//       t.Method("Open", &Door::Open);
//       t.Method("OnHit", &Door::OnHit);
//     }
//   };
//   eng::RegisterType<Door>();   // once, before scenes that name "Door" load
//
// A derived component calls its base's Describe first. Plain records used as field values (a list of
// presets, say) declare their fields the same way and need no registration.

#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"

#define VK_COMPONENT(T) \
  static constexpr const char* kTypeName = #T;

namespace eng {

struct FieldInfo {
  std::string name;
  std::function<bool(Component&, const nlohmann::json&, BindContext&)> read;
  std::function<void(const Component& from, Component& to)> copy;
  std::function<void(Component&, RefMapper&)> remap;
};

struct MethodInfo {
  std::string name;
  bool takesArg = false;
  // Calls the method; returns false when the argument is of the wrong type.
  std::function<bool(Component&, std::any&)> invoke;
  // Reads an argument for this method from scene data (for interface bindings).
  std::function<bool(const nlohmann::json&, std::any&, BindContext&)> readArg;
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::unordered_map<std::string, MethodInfo> methods;
  unsigned hooks = 0;
  // Declarations other modules attach to a type (the network layer's synchronised fields and
  // calls), keyed by the kind of declaration. Filled while the type is described, read-only after.
  std::unordered_map<std::type_index, std::shared_ptr<void>> extensions;

  template <class X>
  X& Extension() {
    auto& slot = extensions[std::type_index(typeid(X))];
    if (!slot) slot = std::make_shared<X>();
    return *static_cast<X*>(slot.get());
  }
  template <class X>
  const X* FindExtension() const {
    auto it = extensions.find(std::type_index(typeid(X)));
    return it == extensions.end() ? nullptr : static_cast<const X*>(it->second.get());
  }

  const FieldInfo* FindField(const std::string& fieldName) const;
  const MethodInfo* FindMethod(const std::string& methodName) const;
};

// Code metadata shared by every runtime in the process; it holds no device state.
class TypeRegistry {
 public:
  static TypeRegistry& Instance();
  const TypeInfo* Find(const std::string& name) const;
  const TypeInfo* Find(std::type_index type) const;
  // Every registered type, by name (audits over all of them).
  std::vector<const TypeInfo*> All() const;
  const TypeInfo& Add(std::unique_ptr<TypeInfo> info);

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::unique_ptr<TypeInfo>> byName_;
  std::unordered_map<std::type_index, const TypeInfo*> byType_;
};

namespace detail {

template <class T>
class TypeBuilder {
 public:
  using Type = T;
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}
  // The entry being described, for modules that attach their own declarations.
  TypeInfo& Info() { return info_; }

  template <class C, class F>
  TypeBuilder& Field(const char* name, F C::*member) {
    static_assert(std::is_base_of_v<C, T>);
    FieldInfo f;
    f.name = name;
    f.read = [member](Component& c, const nlohmann::json& j, BindContext& ctx) {
      return FieldCodec<F>::Read(static_cast<T&>(c).*member, j, ctx);
    };
    f.copy = [member](const Component& from, Component& to) {
      static_cast<T&>(to).*member = static_cast<const T&>(from).*member;
    };
    f.remap = [member](Component& c, RefMapper& m) { FieldCodec<F>::Remap(static_cast<T&>(c).*member, m); };
    for (auto& existing : info_.fields) {
      if (existing.name == f.name) {
        existing = std::move(f);
        return *this;
      }
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  template <class C>
  TypeBuilder& Method(const char* name, void (C::*fn)()) {
    MethodInfo m;
    m.name = name;
    m.invoke = [fn](Component& c, std::any&) {
      (static_cast<T&>(c).*fn)();
      return true;
    };
    m.readArg = [](const nlohmann::json&, std::any& out, BindContext&) {
      out.reset();
      return true;
    };
    info_.methods[name] = std::move(m);
    return *this;
  }

  template <class C, class A>
  TypeBuilder& Method(const char* name, void (C::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    MethodInfo m;
    m.name = name;
    m.takesArg = true;
    m.invoke = [fn](Component& c, std::any& arg) {
      Arg* value = AnyArg<Arg>(arg);
      if (!value) return false;
      (static_cast<T&>(c).*fn)(*value);
      return true;
    };
    m.readArg = [](const nlohmann::json& j, std::any& out, BindContext& ctx) {
      Arg value{};
      if (!FieldCodec<Arg>::Read(value, j, ctx)) return false;
      out = std::move(value);
      return true;
    };
    info_.methods[name] = std::move(m);
    return *this;
  }

 private:
  TypeInfo& info_;
};

template <class T>
concept Describable = requires(TypeBuilder<T>& b) { T::Describe(b); };

template <class T>
const char* DefaultTypeName() {
  if constexpr (requires { T::kTypeName; }) {
    return T::kTypeName;
  } else {
    return typeid(T).name();
  }
}

}  // namespace detail

// Registers T under its VK_COMPONENT name (or `name`); registering again returns the first entry.
template <class T>
const TypeInfo& RegisterType(const char* name = nullptr) {
  static_assert(std::is_base_of_v<Component, T>);
  auto& reg = TypeRegistry::Instance();
  if (const TypeInfo* existing = reg.Find(std::type_index(typeid(T)))) return *existing;
  auto info = std::make_unique<TypeInfo>();
  info->name = name ? name : detail::DefaultTypeName<T>();
  info->type = typeid(T);
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
    info->create = [] { return std::unique_ptr<Component>(new T()); };
  }
  info->hooks = HooksOf<T>();
  if constexpr (detail::Describable<T>) {
    detail::TypeBuilder<T> builder(*info);
    T::Describe(builder);
  }
  return reg.Add(std::move(info));
}

template <class T>
const TypeInfo& TypeInfoFor() {
  if (const TypeInfo* existing = TypeRegistry::Instance().Find(std::type_index(typeid(T)))) return *existing;
  return RegisterType<T>();
}

}  // namespace eng
