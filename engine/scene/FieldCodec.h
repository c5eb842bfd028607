#pragma once
// How each kind of field value is read from scene data and re-pointed when an object is copied.
//
// Supported: bool, integers, floats, text, glm vectors and quaternions, Color, enums with an
// EnumNames<E> table, std::vector of any of these, Ref to objects and components, Template, Asset
// paths, and plain records with a static Describe.

#include <any>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/scene/Ref.h"

namespace eng {

class GameObject;
class Component;

// What the loader knows while it binds one field; errors name the file, the object and the field.
struct BindContext {
  std::string file;
  std::string objectPath;
  std::string field;
  std::vector<std::string> errors;
  std::function<GameObject*(const std::string& path)> findObject;
  std::function<GameObject*(const std::string& name)> findTemplate;
  std::function<bool(const std::string& path)> assetExists;

  bool Error(const std::string& message);
};

// Maps objects of a copied tree to their copies; objects outside the tree map to themselves.
class RefMapper {
 public:
  virtual ~RefMapper() = default;
  virtual Object* Map(Object* original) = 0;
};

// An RGBA colour, components in [0, 1].
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
  static Color FromHex(std::string_view text, bool* ok = nullptr);  // "#RRGGBB" or "#RRGGBBAA"
  static bool FromName(std::string_view name, Color& out);         // "red", "yellow", ...
  std::string ToHex() const;
};

// A template (a scene object tree kept outside every scene) by name; Instantiate copies it.
struct Template {
  std::string name;
  Ref<GameObject> root;
  GameObject* Get() const { return root.Get(); }
  explicit operator bool() const { return root.Get() != nullptr; }
  bool operator==(const Template& o) const { return root == o.root; }
};

// A file under the data folder (or a generated asset such as "tone:440:0.2"), loaded by its module.
template <class Kind>
struct Asset {
  std::string path;
  bool empty() const { return path.empty(); }
  bool operator==(const Asset&) const = default;
};
struct SpriteKind {};
struct AudioKind {};
struct TextureKind {};
struct FontKind {};
using Sprite = Asset<SpriteKind>;
using AudioClipAsset = Asset<AudioKind>;
using TextureAsset = Asset<TextureKind>;
using FontAsset = Asset<FontKind>;

// Enum names for scene data: specialise with the names in value order starting at 0.
template <class E>
struct EnumNames;

#define VK_ENUM_NAMES(E, ...)                                                          \
  template <>                                                                          \
  struct eng::EnumNames<E> {                                                           \
    static constexpr std::array<std::string_view, std::initializer_list<const char*>{  \
                                                      __VA_ARGS__}.size()> names{__VA_ARGS__}; \
  };

// Message and method arguments: the exact type, or a numeric conversion between arithmetic types.
template <class A>
A* AnyArg(std::any& arg) {
  if (A* p = std::any_cast<A>(&arg)) return p;
  if constexpr (std::is_arithmetic_v<A> || std::is_enum_v<A>) {
    auto convert = [&](auto v) {
      arg = static_cast<A>(v);
      return std::any_cast<A>(&arg);
    };
    if (auto* p = std::any_cast<int>(&arg)) return convert(*p);
    if (auto* p = std::any_cast<float>(&arg)) return convert(*p);
    if (auto* p = std::any_cast<double>(&arg)) return convert(*p);
    if (auto* p = std::any_cast<bool>(&arg)) return convert(*p);
    if (auto* p = std::any_cast<uint8_t>(&arg)) return convert(*p);
    if (auto* p = std::any_cast<int64_t>(&arg)) return convert(*p);
    if (auto* p = std::any_cast<unsigned>(&arg)) return convert(*p);
  }
  if constexpr (std::is_same_v<A, std::string>) {
    if (auto* p = std::any_cast<const char*>(&arg)) {
      arg = std::string(*p);
      return std::any_cast<A>(&arg);
    }
  }
  return nullptr;
}

std::string JsonKind(const nlohmann::json& j);

template <class X, class Enable = void>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
  static bool Read(bool& out, const nlohmann::json& j, BindContext& ctx);
  static void Remap(bool&, RefMapper&) {}
};

template <class X>
struct FieldCodec<X, std::enable_if_t<std::is_integral_v<X> && !std::is_same_v<X, bool>>> {
  static bool Read(X& out, const nlohmann::json& j, BindContext& ctx) {
    if (!j.is_number()) return ctx.Error("expected a whole number, got " + JsonKind(j));
    // Checked before any conversion: a value the field cannot hold would wrap round (or be undefined).
    using Limits = std::numeric_limits<X>;
    if (j.is_number_float()) {
      double d = j.get<double>();
      if (!(d == std::trunc(d))) return ctx.Error("expected a whole number");
      if (d < static_cast<double>(Limits::min()) || d >= static_cast<double>(Limits::max()) + 1.0) {
        return ctx.Error("out of range for the field");
      }
      out = static_cast<X>(d);
      return true;
    }
    if (j.is_number_unsigned()) {
      uint64_t u = j.get<uint64_t>();
      if (u > static_cast<uint64_t>(Limits::max())) return ctx.Error("out of range for the field");
      out = static_cast<X>(u);
      return true;
    }
    int64_t v = j.get<int64_t>();
    if (v < static_cast<int64_t>(Limits::min()) ||
        (v > 0 && static_cast<uint64_t>(v) > static_cast<uint64_t>(Limits::max()))) {
      return ctx.Error("out of range for the field");
    }
    out = static_cast<X>(v);
    return true;
  }
  static void Remap(X&, RefMapper&) {}
};

template <class X>
struct FieldCodec<X, std::enable_if_t<std::is_floating_point_v<X>>> {
  static bool Read(X& out, const nlohmann::json& j, BindContext& ctx) {
    if (!j.is_number()) return ctx.Error("expected a number, got " + JsonKind(j));
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<X>::max())) {
      return ctx.Error("out of range for the field");
    }
    out = static_cast<X>(d);
    return true;
  }
  static void Remap(X&, RefMapper&) {}
};

template <>
struct FieldCodec<std::string> {
  static bool Read(std::string& out, const nlohmann::json& j, BindContext& ctx);
  static void Remap(std::string&, RefMapper&) {}
};

bool ReadFloats(float* out, int count, const nlohmann::json& j, BindContext& ctx);

template <int N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
  static bool Read(glm::vec<N, float, glm::defaultp>& out, const nlohmann::json& j, BindContext& ctx) {
    return ReadFloats(&out[0], N, j, ctx);
  }
  static void Remap(glm::vec<N, float, glm::defaultp>&, RefMapper&) {}
};

// Rotations: [x, y, z] Euler degrees, or [x, y, z, w] as a quaternion.
template <>
struct FieldCodec<glm::quat> {
  static bool Read(glm::quat& out, const nlohmann::json& j, BindContext& ctx);
  static void Remap(glm::quat&, RefMapper&) {}
};

// Colours: "#RRGGBB", "#RRGGBBAA", a name, or [r, g, b(, a)] in [0, 1].
template <>
struct FieldCodec<Color> {
  static bool Read(Color& out, const nlohmann::json& j, BindContext& ctx);
  static void Remap(Color&, RefMapper&) {}
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static bool Read(E& out, const nlohmann::json& j, BindContext& ctx) {
    if (j.is_number_integer()) {
      // Non-negative numbers come as unsigned; a negative one is never a value of ours.
      uint64_t v = j.is_number_unsigned() ? j.get<uint64_t>() : (j.get<int64_t>() < 0 ? UINT64_MAX : j.get<uint64_t>());
      bool inRange = v <= static_cast<uint64_t>(std::numeric_limits<int>::max());
      if constexpr (requires { EnumNames<E>::names; }) {
        inRange = inRange && v < EnumNames<E>::names.size();
      }
      if (!inRange) return ctx.Error("out of range for the field");
      out = static_cast<E>(v);
      return true;
    }
    if constexpr (requires { EnumNames<E>::names; }) {
      if (j.is_string()) {
        auto text = j.get<std::string>();
        const auto& names = EnumNames<E>::names;
        for (size_t i = 0; i < names.size(); ++i) {
          if (names[i] == text) {
            out = static_cast<E>(i);
            return true;
          }
        }
        return ctx.Error("unknown value \"" + text + "\"");
      }
    }
    return ctx.Error("expected an enum name or number, got " + JsonKind(j));
  }
  static void Remap(E&, RefMapper&) {}
};

template <class X>
struct FieldCodec<std::vector<X>> {
  static bool Read(std::vector<X>& out, const nlohmann::json& j, BindContext& ctx) {
    if (!j.is_array()) return ctx.Error("expected a list, got " + JsonKind(j));
    std::vector<X> values(j.size());
    std::string field = ctx.field;
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
      ctx.field = field + "[" + std::to_string(i) + "]";
      ok = FieldCodec<X>::Read(values[i], j[i], ctx) && ok;
    }
    ctx.field = field;
    if (ok) out = std::move(values);
    return ok;
  }
  static void Remap(std::vector<X>& v, RefMapper& m) {
    for (auto& x : v) FieldCodec<X>::Remap(x, m);
  }
};

// Objects and components: a "/"-separated path of names in the same file, or null for none.
bool ReadObjectRef(GameObject*& out, const nlohmann::json& j, BindContext& ctx);
Component* FindComponentOn(GameObject& obj, const std::type_info& type, bool (*isA)(Component*));

template <class T>
struct FieldCodec<Ref<T>> {
  static bool Read(Ref<T>& out, const nlohmann::json& j, BindContext& ctx) {
    GameObject* obj = nullptr;
    if (!ReadObjectRef(obj, j, ctx)) return false;
    if (!obj) {
      out.Reset();
      return true;
    }
    if constexpr (std::is_same_v<T, GameObject>) {
      out = Ref<T>(obj);
    } else {
      auto* c = FindComponentOn(*obj, typeid(T), [](Component* c) { return dynamic_cast<T*>(c) != nullptr; });
      if (!c) return ctx.Error("\"" + j.get<std::string>() + "\" has no component of the field's type");
      out = Ref<T>(dynamic_cast<T*>(c));
    }
    return true;
  }
  static void Remap(Ref<T>& r, RefMapper& m) {
    if (!r.Raw()) return;
    Object* mapped = m.Map(const_cast<std::remove_const_t<T>*>(r.Raw()));
    if (mapped != r.Raw()) r = Ref<T>(dynamic_cast<T*>(mapped));
  }
};

template <>
struct FieldCodec<Template> {
  static bool Read(Template& out, const nlohmann::json& j, BindContext& ctx);
  static void Remap(Template&, RefMapper&) {}
};

bool ReadAssetPath(std::string& out, const nlohmann::json& j, BindContext& ctx);

template <class Kind>
struct FieldCodec<Asset<Kind>> {
  static bool Read(Asset<Kind>& out, const nlohmann::json& j, BindContext& ctx) {
    return ReadAssetPath(out.path, j, ctx);
  }
  static void Remap(Asset<Kind>&, RefMapper&) {}
};

// Plain records: a JSON object whose keys are the record's declared fields.
template <class R>
class RecordBuilder {
 public:
  RecordBuilder(R& rec, const nlohmann::json* j, BindContext* ctx, RefMapper* mapper)
      : rec_(rec), json_(j), ctx_(ctx), mapper_(mapper) {}
  template <class C, class F>
  RecordBuilder& Field(const char* name, F C::*member) {
    known_.push_back(name);
    if (mapper_) {
      FieldCodec<F>::Remap(rec_.*member, *mapper_);
    } else if (json_ && json_->contains(name)) {
      std::string outer = ctx_->field;
      ctx_->field = outer + "." + name;
      ok_ = FieldCodec<F>::Read(rec_.*member, (*json_)[name], *ctx_) && ok_;
      ctx_->field = outer;
    }
    return *this;
  }
  template <class... Ignored>
  RecordBuilder& Method(Ignored&&...) {
    return *this;
  }
  bool ok() const { return ok_; }
  const std::vector<std::string>& known() const { return known_; }

 private:
  R& rec_;
  const nlohmann::json* json_;
  BindContext* ctx_;
  RefMapper* mapper_;
  std::vector<std::string> known_;
  bool ok_ = true;
};

template <class R>
concept Record = std::is_class_v<R> && !std::is_base_of_v<Object, R> && requires(RecordBuilder<R>& b) {
  R::Describe(b);
};

template <class R>
struct FieldCodec<R, std::enable_if_t<Record<R>>> {
  static bool Read(R& out, const nlohmann::json& j, BindContext& ctx) {
    if (!j.is_object()) return ctx.Error("expected an object, got " + JsonKind(j));
    R value{};
    RecordBuilder<R> b(value, &j, &ctx, nullptr);
    R::Describe(b);
    bool ok = b.ok();
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool known = false;
      for (auto& k : b.known()) known = known || k == it.key();
      if (!known) ok = ctx.Error("unknown field \"" + it.key() + "\" in record") && false;
    }
    if (ok) out = std::move(value);
    return ok;
  }
  static void Remap(R& v, RefMapper& m) {
    RecordBuilder<R> b(v, nullptr, nullptr, &m);
    R::Describe(b);
  }
};

}  // namespace eng
