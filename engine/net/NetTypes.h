#pragma once
// How each value that networked objects send is written and read back: synchronised variables and
// the arguments of commands and calls. Every read goes through the checked Reader, so a bad value
// fails the whole message instead of reaching game code.
//
// Supported: bool, 8/16/32-bit integers, float, enums (as their underlying integer), text (UTF-8,
// at most kMaxNetText bytes), glm::vec3, glm::quat, Ref<GameObject> and Ref<Component> (by network
// id: empty on the far side when it does not know the object), std::vector of these, and records
// that bring their own pair:
//   struct DamagePackage {
//     void Write(eng::net::Writer& w) const;   // writes every field
//     void Read(eng::net::Reader& r);          // reads them back in the same order
//   };

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/net/Message.h"
#include "engine/scene/GameObject.h"

namespace eng::net {

// Text in synchronised variables and arguments; inventory and save texts fit well inside it.
inline constexpr size_t kMaxNetText = 16 * 1024;
// Longest list an argument may carry.
inline constexpr size_t kMaxNetList = 4096;

// What a codec needs to turn object references into network ids and back.
struct NetContext {
  virtual ~NetContext() = default;
  virtual uint32_t NetIdOf(const GameObject* obj) const = 0;  // 0 when not networked or not spawned
  virtual GameObject* ObjectOf(uint32_t netId) const = 0;     // null when unknown here
};

// Unsigned LEB128: small ids and masks cost one byte.
void WriteVarUInt(Writer& w, uint32_t v);
uint32_t ReadVarUInt(Reader& r);
size_t VarUIntSize(uint32_t v);
// Marks a writer or reader failed from codec code (the classes keep their failure state private).
void FailWriter(Writer& w);
void FailReader(Reader& r);

template <class T, class Enable = void>
struct NetCodec;

template <class R>
concept NetRecord = std::is_class_v<R> && requires(const R& cr, R& r, Writer& w, Reader& rd) {
  cr.Write(w);
  r.Read(rd);
};

template <>
struct NetCodec<bool> {
  static void Write(Writer& w, bool v, const NetContext&) { w.WriteBool(v); }
  static void Read(Reader& r, bool& v, const NetContext&) { v = r.ReadBool(); }
};

template <class I>
struct NetCodec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
  static_assert(sizeof(I) <= 4, "networked integers are at most 32 bits");
  static void Write(Writer& w, I v, const NetContext&) {
    if constexpr (sizeof(I) == 1) {
      w.WriteU8(static_cast<uint8_t>(v));
    } else if constexpr (sizeof(I) == 2) {
      w.WriteU16(static_cast<uint16_t>(v));
    } else if constexpr (std::is_signed_v<I>) {
      w.WriteI32(static_cast<int32_t>(v));
    } else {
      w.WriteU32(static_cast<uint32_t>(v));
    }
  }
  static void Read(Reader& r, I& v, const NetContext&) {
    if constexpr (sizeof(I) == 1) {
      v = static_cast<I>(r.ReadU8());
    } else if constexpr (sizeof(I) == 2) {
      v = static_cast<I>(r.ReadU16());
    } else if constexpr (std::is_signed_v<I>) {
      v = static_cast<I>(r.ReadI32());
    } else {
      v = static_cast<I>(r.ReadU32());
    }
  }
};

template <class E>
struct NetCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  using U = std::underlying_type_t<E>;
  // Every value of a scoped enum's underlying type is a valid value of the enum, so whatever number
  // a peer sends is safe to hold; a plain enum's range can be narrower than its underlying type.
  static_assert(!std::is_convertible_v<E, U>, "networked enums must be scoped (enum class)");
  static void Write(Writer& w, E v, const NetContext& c) { NetCodec<U>::Write(w, static_cast<U>(v), c); }
  static void Read(Reader& r, E& v, const NetContext& c) {
    U u{};
    NetCodec<U>::Read(r, u, c);
    v = static_cast<E>(u);
  }
};

template <>
struct NetCodec<float> {
  static void Write(Writer& w, float v, const NetContext&) { w.WriteFloat(v); }
  static void Read(Reader& r, float& v, const NetContext&) { v = r.ReadFloat(); }
};

template <>
struct NetCodec<std::string> {
  static void Write(Writer& w, const std::string& v, const NetContext&) { w.WriteText(v, kMaxNetText); }
  static void Read(Reader& r, std::string& v, const NetContext&) { v = r.ReadText(kMaxNetText); }
};

template <>
struct NetCodec<glm::vec3> {
  static void Write(Writer& w, const glm::vec3& v, const NetContext&) { w.WriteVec3(v); }
  static void Read(Reader& r, glm::vec3& v, const NetContext&) { v = r.ReadVec3<glm::vec3>(); }
};

template <>
struct NetCodec<glm::quat> {
  static void Write(Writer& w, const glm::quat& v, const NetContext&) { w.WriteQuat(v); }
  static void Read(Reader& r, glm::quat& v, const NetContext&) { v = r.ReadQuat<glm::quat>(); }
};

// Object references travel as the network id of the object (components: of their object).
uint32_t NetIdOfObject(const Object* target, const NetContext& c);
GameObject* ResolveNetId(uint32_t netId, const NetContext& c);

template <class T>
struct NetCodec<Ref<T>> {
  static void Write(Writer& w, const Ref<T>& v, const NetContext& c) { WriteVarUInt(w, NetIdOfObject(v.Get(), c)); }
  static void Read(Reader& r, Ref<T>& v, const NetContext& c) {
    uint32_t id = ReadVarUInt(r);
    GameObject* obj = id ? ResolveNetId(id, c) : nullptr;
    v.Reset();
    if (!obj) return;
    if constexpr (std::is_same_v<T, GameObject>) {
      v = Ref<T>(obj);
    } else {
      v = Ref<T>(obj->GetComponentInChildren<T>(true));
    }
  }
};

template <class T>
struct NetCodec<std::vector<T>> {
  static void Write(Writer& w, const std::vector<T>& v, const NetContext& c) {
    if (v.size() > kMaxNetList) {
      FailWriter(w);  // longer than any peer accepts
      return;
    }
    WriteVarUInt(w, static_cast<uint32_t>(v.size()));
    for (const T& x : v) NetCodec<T>::Write(w, x, c);
  }
  static void Read(Reader& r, std::vector<T>& v, const NetContext& c) {
    uint32_t n = ReadVarUInt(r);
    v.clear();
    if (n > kMaxNetList || n > r.Remaining()) {
      FailReader(r);  // more entries than bytes left: refuse before allocating
      return;
    }
    v.resize(n);
    for (auto& x : v) {
      NetCodec<T>::Read(r, x, c);
      if (r.Failed()) return;
    }
  }
};

template <class R>
struct NetCodec<R, std::enable_if_t<NetRecord<R>>> {
  static void Write(Writer& w, const R& v, const NetContext&) { v.Write(w); }
  static void Read(Reader& r, R& v, const NetContext&) { v.Read(r); }
};

}  // namespace eng::net

