#pragma once
// Base of every networked component: it knows its object's network identity, sends commands to the
// host and calls to clients, and carries the dirty bits of its synchronised variables.
//
//   class DamageManager : public eng::net::NetworkBehaviour {
//    public:
//     VK_COMPONENT(DamageManager)
//     eng::net::SyncVar<uint8_t> HP{100};
//     void OnHPChanged(uint8_t hp);
//     void CmdOnDead(int killer, int me, std::string killtype);
//     void RpcODead(int killer, int me, std::string killtype);
//     static void Describe(auto& t) {
//       eng::net::Sync(t, "HP", &DamageManager::HP, 1u, &DamageManager::OnHPChanged);
//       eng::net::Cmd(t, &DamageManager::CmdOnDead);
//       eng::net::Rpc(t, &DamageManager::RpcODead);
//     }
//   };
//   ...
//   Command(&DamageManager::CmdOnDead, LastHitByID.Get(), NetID.Get(), "Kill");
//
// A command sent on a client goes to the host, which runs it only when the sender owns the object;
// on the host it runs at once (CommandSender() is then 0). RpcAll runs at once on the host and on
// every client that has the object; Target runs on one connection only.

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/net/NetDeclarations.h"
#include "engine/net/NetTypes.h"
#include "engine/net/SyncVar.h"
#include "engine/scene/Component.h"

namespace eng::net {

class NetworkIdentity;
class NetworkSystem;

class NetworkBehaviour : public eng::Behaviour {
 public:
  bool isServer() const;
  bool isClient() const;
  bool isLocalPlayer() const;
  bool hasAuthority() const;
  uint32_t netId() const;
  NetworkIdentity* identity() const;
  int connectionToClient() const;

  // Start notices: spawned on the host, spawned on a client (the host counts), and this object became
  // the local player's.
  virtual void OnStartServer() {}
  virtual void OnStartClient() {}
  virtual void OnStartLocalPlayer() {}
  virtual void OnStopClient() {}

  // Inside a command handler: the connection that sent it (0 = the host's own client); -1 elsewhere.
  int CommandSender() const { return commandSender_; }
  // True while running a command a remote connection sent: its values are a request to check.
  bool FromRemoteClient() const { return commandSender_ > 0; }
  // Inside a command handler: the game refuses what no honest client would send. Logged with the
  // sender and counted with the layer's dropped input; always returns false, so a handler can
  // `return Refuse("...")` from a check.
  bool Refuse(const std::string& command, const std::string& why) const;
  // The same for a request an honest client may send when the host's state changed while it was on
  // the way (another player was quicker, the sender walked off): counted apart, in racedRequests.
  bool RefuseRace(const std::string& command, const std::string& why) const;

  template <class C, class... P, class... A>
  void Command(void (C::*handler)(P...), A&&... args);
  template <class C, class... P, class... A>
  void RpcAll(void (C::*handler)(P...), A&&... args);
  template <class C, class... P, class... A>
  void Target(int connection, void (C::*handler)(P...), A&&... args);

  void SetDirtyBit(uint32_t bits);
  uint32_t DirtyBits() const { return dirtyBits_; }
  void ClearDirtyBits() { dirtyBits_ = 0; }

  // The layer's side.
  const NetTypeInfo* NetInfo() const;
  void BindSyncVars();
  void WriteState(Writer& w, const NetContext& ctx, uint32_t mask);  // mask ~0u: everything
  bool InvokeCall(const CallDecl& call, Reader& args, const NetContext& ctx, int sender);
  // The dirty bits that belong to declared synchronised variables.
  uint32_t DirtyMask() const;

 private:
  friend class NetworkIdentity;
  static constexpr unsigned kRouteRunHere = 1, kRouteSend = 2;
  unsigned RouteFor(CallKind kind, int target) const;
  void Send(CallKind kind, int target, const CallDecl& call, const Writer& args);
  void ReportUndeclared(CallKind kind) const;
  void ReportRefused(CallKind kind, const CallDecl& call, const char* why) const;
  const NetContext* Context() const;

  template <class... P, class... A>
  static void WriteArgs(Writer& w, const NetContext& ctx, const A&... args) {
    (NetCodec<std::decay_t<P>>::Write(w, static_cast<std::decay_t<P>>(args), ctx), ...);
  }
  template <class C, class... P, class... A>
  void Dispatch(CallKind kind, int target, void (C::*handler)(P...), A&&... args);

  mutable NetworkIdentity* identity_ = nullptr;
  uint32_t dirtyBits_ = 0;
  int commandSender_ = -1;
  bool syncBound_ = false;
};

template <class C, class... P, class... A>
void NetworkBehaviour::Dispatch(CallKind kind, int target, void (C::*handler)(P...), A&&... args) {
  static_assert(sizeof...(P) == sizeof...(A), "wrong number of arguments for this network call");
  static_assert(std::is_base_of_v<NetworkBehaviour, C>);
  const NetTypeInfo* info = NetInfo();
  const CallDecl* call = info ? info->FindCall(kind, handler) : nullptr;
  if (!call) {
    ReportUndeclared(kind);
    return;
  }
  const unsigned route = RouteFor(kind, target);
  if (route == 0) {
    ReportRefused(kind, *call, "not allowed on this device or object");
    return;
  }
  if (route & kRouteSend) {
    Writer w;
    WriteArgs<P...>(w, *Context(), args...);
    if (w.Failed()) {
      ReportRefused(kind, *call, w.Error().c_str());
      return;
    }
    Send(kind, target, *call, w);
  }
  if (route & kRouteRunHere) {
    C* self = dynamic_cast<C*>(this);
    if (!self) return;
    int previous = commandSender_;
    if (kind == CallKind::Command) commandSender_ = 0;
    (self->*handler)(static_cast<std::decay_t<P>>(args)...);
    commandSender_ = previous;
  }
}

template <class C, class... P, class... A>
void NetworkBehaviour::Command(void (C::*handler)(P...), A&&... args) {
  Dispatch(CallKind::Command, -1, handler, std::forward<A>(args)...);
}

template <class C, class... P, class... A>
void NetworkBehaviour::RpcAll(void (C::*handler)(P...), A&&... args) {
  Dispatch(CallKind::Rpc, -1, handler, std::forward<A>(args)...);
}

template <class C, class... P, class... A>
void NetworkBehaviour::Target(int connection, void (C::*handler)(P...), A&&... args) {
  Dispatch(CallKind::Target, connection, handler, std::forward<A>(args)...);
}

}  // namespace eng::net
