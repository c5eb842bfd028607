#pragma once
// Per-type network declarations, made in a component's static Describe next to its scene fields:
//
//   static void Describe(auto& t) {
//     eng::net::Sync(t, "HP", &DamageManager::HP, 1u, &DamageManager::OnHPChanged);
//     eng::net::Sync(t, "Team", &DamageManager::Team, 2u);
//     eng::net::Cmd(t, &DamageManager::CmdOnDead);
//     eng::net::Rpc(t, &DamageManager::RpcODead);
//     eng::net::TargetRpc(t, "TargetGetData", &PlayerSave::TargetGetData);
//   }
//
// Declaration order is wire order: synchronised variables are sent in the order declared (a derived
// type calls its base's Describe first, so the base's come first), calls by their place in the list.
// A synchronised variable is also a scene-data field, so scenes and templates set its first value.

#include <any>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/net/NetTypes.h"
#include "engine/net/SyncVar.h"

namespace eng::net {

class NetworkBehaviour;

enum class CallKind : uint8_t { Command, Rpc, Target };
const char* ToString(CallKind kind);

struct SyncDecl {
  std::string name;
  uint32_t bit = 0;
  std::function<SyncVarBase&(NetworkBehaviour&)> slot;
  std::function<void(NetworkBehaviour&, Writer&, const NetContext&)> write;
  // Reading is split so a message is checked whole before any of it is applied.
  std::function<std::any(Reader&, const NetContext&)> decode;
  std::function<void(NetworkBehaviour&, std::any&, bool runHook)> apply;
  std::function<void(NetworkBehaviour&, const void* newValue)> hook;  // empty: no change hook
};

struct CallDecl {
  std::string name;
  CallKind kind = CallKind::Command;
  uint8_t index = 0;
  std::type_index signature = typeid(void);
  std::string pointerBytes;  // the member pointer, to find the declaration from a call site
  // Reads the arguments, checks the message is complete, then runs the handler; false when the
  // arguments do not read back (nothing ran).
  std::function<bool(NetworkBehaviour&, Reader&, const NetContext&)> invoke;
};

struct NetTypeInfo {
  std::vector<SyncDecl> syncs;
  std::vector<CallDecl> calls;

  template <class F>
  const CallDecl* FindCall(CallKind kind, F fn) const {
    for (const CallDecl& c : calls) {
      if (c.kind == kind && c.signature == std::type_index(typeid(F)) && c.pointerBytes.size() == sizeof(F) &&
          std::memcmp(c.pointerBytes.data(), &fn, sizeof(F)) == 0) {
        return &c;
      }
    }
    return nullptr;
  }
};

inline constexpr size_t kMaxCallsPerType = 250;

namespace detail {

template <class B>
concept NetBuilder = requires(B& b) {
  typename B::Type;
  b.Info();
};

template <class B, class C, class... P>
void DeclareCall(B& t, CallKind kind, const char* name, void (C::*fn)(P...)) {
  using T = typename B::Type;
  static_assert(std::is_base_of_v<C, T>, "the handler must belong to the described type or a base");
  static_assert(std::is_base_of_v<NetworkBehaviour, T>, "network calls belong to NetworkBehaviour types");
  auto& info = t.Info().template Extension<NetTypeInfo>();
  CallDecl d;
  d.kind = kind;
  d.signature = std::type_index(typeid(fn));
  d.pointerBytes.assign(reinterpret_cast<const char*>(&fn), sizeof(fn));
  d.invoke = [fn](NetworkBehaviour& b, Reader& r, const NetContext& ctx) {
    std::tuple<std::decay_t<P>...> args;
    std::apply([&](auto&... a) { (NetCodec<std::decay_t<P>>::Read(r, a, ctx), ...); }, args);
    if (!r.Finish()) return false;
    std::apply([&](auto&... a) { (static_cast<T&>(b).*fn)(a...); }, args);
    return true;
  };
  for (CallDecl& existing : info.calls) {
    if (existing.signature == d.signature && existing.pointerBytes == d.pointerBytes) {
      d.index = existing.index;
      d.name = name ? name : existing.name;
      existing = std::move(d);
      return;
    }
  }
  if (info.calls.size() >= kMaxCallsPerType) return;
  d.index = static_cast<uint8_t>(info.calls.size());
  d.name = name ? std::string(name) : std::string(ToString(kind)) + "#" + std::to_string(d.index);
  info.calls.push_back(std::move(d));
}

}  // namespace detail

template <class B, class C, class V, class H = std::nullptr_t>
void Sync(B& t, const char* name, SyncVar<V> C::*member, uint32_t bit, H hook = nullptr) {
  if constexpr (requires { FieldCodec<V>::Read; }) t.Field(name, member);
  if constexpr (detail::NetBuilder<B>) {
    using T = typename B::Type;
    static_assert(std::is_base_of_v<C, T>);
    static_assert(std::is_base_of_v<NetworkBehaviour, T>, "synchronised variables belong to NetworkBehaviour types");
    auto& info = t.Info().template Extension<NetTypeInfo>();
    SyncDecl d;
    d.name = name;
    d.bit = bit;
    d.slot = [member](NetworkBehaviour& b) -> SyncVarBase& { return static_cast<T&>(b).*member; };
    d.write = [member](NetworkBehaviour& b, Writer& w, const NetContext& ctx) {
      NetCodec<V>::Write(w, (static_cast<T&>(b).*member).Get(), ctx);
    };
    d.decode = [](Reader& r, const NetContext& ctx) {
      V value{};
      NetCodec<V>::Read(r, value, ctx);
      return std::any(std::move(value));
    };
    if constexpr (!std::is_null_pointer_v<H>) {
      d.hook = [hook](NetworkBehaviour& b, const void* v) { (static_cast<T&>(b).*hook)(*static_cast<const V*>(v)); };
    }
    d.apply = [member, hooked = !std::is_null_pointer_v<H>, hook](NetworkBehaviour& b, std::any& value, bool runHook) {
      V* v = std::any_cast<V>(&value);
      if (!v) return;
      if constexpr (!std::is_null_pointer_v<H>) {
        if (runHook && hooked) (static_cast<T&>(b).*hook)(*v);
      }
      (static_cast<T&>(b).*member).SetRaw(*v);
    };
    for (SyncDecl& existing : info.syncs) {
      if (existing.name == d.name) {
        existing = std::move(d);
        return;
      }
    }
    info.syncs.push_back(std::move(d));
  }
}

template <class B, class C, class... P>
void Cmd(B& t, void (C::*fn)(P...)) {
  if constexpr (detail::NetBuilder<B>) detail::DeclareCall(t, CallKind::Command, nullptr, fn);
}
template <class B, class C, class... P>
void Cmd(B& t, const char* name, void (C::*fn)(P...)) {
  if constexpr (detail::NetBuilder<B>) detail::DeclareCall(t, CallKind::Command, name, fn);
}
template <class B, class C, class... P>
void Rpc(B& t, void (C::*fn)(P...)) {
  if constexpr (detail::NetBuilder<B>) detail::DeclareCall(t, CallKind::Rpc, nullptr, fn);
}
template <class B, class C, class... P>
void Rpc(B& t, const char* name, void (C::*fn)(P...)) {
  if constexpr (detail::NetBuilder<B>) detail::DeclareCall(t, CallKind::Rpc, name, fn);
}
template <class B, class C, class... P>
void TargetRpc(B& t, void (C::*fn)(P...)) {
  if constexpr (detail::NetBuilder<B>) detail::DeclareCall(t, CallKind::Target, nullptr, fn);
}
template <class B, class C, class... P>
void TargetRpc(B& t, const char* name, void (C::*fn)(P...)) {
  if constexpr (detail::NetBuilder<B>) detail::DeclareCall(t, CallKind::Target, name, fn);
}

}  // namespace eng::net
