/*
 * Ties a behaviour to its NetworkIdentity and, through that, to the NetworkSystem. Changed
 * variables collect as bits in dirtyBits_, which DirtyMask filters; WriteState turns a mask into
 * bytes. For calls, RouteFor decides where one goes and Send hands it to the system, while
 * InvokeCall runs a handler and records the sender that Refuse, RefuseRace and
 * CommandSenderRoundTrip read.
 */
#include "engine/net/NetworkBehaviour.h"

#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkSystem.h"
#include "engine/runtime/Runtime.h"

namespace eng::net {

const char* ToString(CallKind kind) {
  switch (kind) {
    case CallKind::Command: return "command";
    case CallKind::Rpc: return "call to all";
    case CallKind::Target: return "call to one";
  }
  return "call";
}

namespace detail {

// Falls back to the runtime's module when there is no identity or it has no system yet. The
// callers here treat a null result as no network.
static NetworkSystem* SystemOf(const NetworkBehaviour& b) {
  NetworkIdentity* id = b.identity();
  if (id && id->system()) return id->system();
  return b.runtime().GetModule<NetworkSystem>();
}

bool WriteRunsHook(const NetworkBehaviour& owner) {
  NetworkSystem* sys = SystemOf(owner);
  return sys && sys->isServer();
}

bool WriteMarksDirty(const NetworkBehaviour& owner) { return WriteRunsHook(owner); }

void MarkDirty(NetworkBehaviour& owner, uint32_t bit) { owner.SetDirtyBit(bit); }

// newValue must point to a value of the variable's declared type, because the stored hook casts
// the untyped pointer straight back to it.
void RunHook(const SyncDecl& decl, NetworkBehaviour& owner, const void* newValue) {
  if (decl.hook) decl.hook(owner, newValue);
}

bool HasHook(const SyncDecl& decl) { return static_cast<bool>(decl.hook); }

uint32_t BitOf(const SyncDecl& decl) { return decl.bit; }

}  // namespace detail

NetworkIdentity* NetworkBehaviour::identity() const {
  // A found identity is cached until it is no longer alive; while none is found, each call
  // searches again.
  if (!identity_ || !identity_->IsAlive()) {
    identity_ = gameObject().GetComponentInParent<NetworkIdentity>();
    if (identity_) identity_->Behaviours();  // binds this behaviour's variables too
  }
  return identity_;
}

// This query and those below forward to the identity and have a neutral answer without one: false,
// a netId of 0 or a connection of -1.
bool NetworkBehaviour::isServer() const {
  NetworkIdentity* id = identity();
  return id && id->isServer();
}
bool NetworkBehaviour::isClient() const {
  NetworkIdentity* id = identity();
  return id && id->isClient();
}
bool NetworkBehaviour::isLocalPlayer() const {
  NetworkIdentity* id = identity();
  return id && id->isLocalPlayer();
}
bool NetworkBehaviour::hasAuthority() const {
  NetworkIdentity* id = identity();
  return id && id->hasAuthority();
}
uint32_t NetworkBehaviour::netId() const {
  NetworkIdentity* id = identity();
  return id ? id->netId() : 0;
}
int NetworkBehaviour::connectionToClient() const {
  NetworkIdentity* id = identity();
  return id ? id->connectionToClient() : -1;
}

void NetworkBehaviour::SetDirtyBit(uint32_t bits) {
  // Stops when the call adds no new bit, so NoteDirty is not repeated for a variable already
  // marked: with 0b01 set, 0b01 returns here and 0b11 goes on.
  if ((dirtyBits_ | bits) == dirtyBits_) return;
  dirtyBits_ |= bits;
  // The host sends only what it was told changed; objects not spawned yet send their whole state.
  NetworkIdentity* id = identity();
  if (id && id->system() && id->spawned()) id->system()->NoteDirty(id->netId());
}

const NetTypeInfo* NetworkBehaviour::NetInfo() const {
  return Type() ? Type()->FindExtension<NetTypeInfo>() : nullptr;
}

void NetworkBehaviour::BindSyncVars() {
  if (syncBound_) return;
  syncBound_ = true;
  if (const NetTypeInfo* info = NetInfo()) {
    // The slot function finds the variable inside this object; the declaration passed with it is
    // shared by the whole type.
    for (const SyncDecl& d : info->syncs) d.slot(*this).Bind(this, &d);
  }
}

uint32_t NetworkBehaviour::DirtyMask() const {
  if (dirtyBits_ == 0) return 0;  // the host asks every behaviour every frame; most have nothing
  const NetTypeInfo* info = NetInfo();
  if (!info) return 0;
  uint32_t declared = 0;
  for (const SyncDecl& d : info->syncs) declared |= d.bit;
  // SetDirtyBit takes any bits, so those without a declared variable are dropped here: dirty 0b101
  // with 0b011 declared gives 0b001.
  return dirtyBits_ & declared;
}

void NetworkBehaviour::WriteState(Writer& w, const NetContext& ctx, uint32_t mask) {
  const NetTypeInfo* info = NetInfo();
  uint32_t declared = 0;
  if (info) {
    for (const SyncDecl& d : info->syncs) declared |= d.bit;
  }
  // The mask goes out ahead of the values, so it must name just the variables that follow. A mask
  // of 0b110 with bits 1 and 2 declared is sent as 0b010 and one value. Without declarations a
  // zero mask is still written. Dirty bits are left as they were.
  mask &= declared;
  WriteVarUInt(w, mask);
  if (!info) return;
  for (const SyncDecl& d : info->syncs) {
    if (mask & d.bit) d.write(*this, w, ctx);
  }
}

bool NetworkBehaviour::InvokeCall(const CallDecl& call, Reader& args, const NetContext& ctx, int sender) {
  // The previous sender is put back afterwards, so a handler that leads to another InvokeCall on
  // this behaviour still sees its own sender when that returns. Catching the exception lets the
  // restore run after a failed handler too.
  int previous = commandSender_;
  commandSender_ = sender;
  bool ok = false;
  try {
    ok = call.invoke(*this, args, ctx);
  } catch (const std::exception& e) {
    runtime().log().Error(std::string(ToString(call.kind)) + " " + call.name + " of " + TypeName() + " failed: " + e.what());
    ok = true;  // it read back; the handler itself failed
  }
  commandSender_ = previous;
  return ok;
}

unsigned NetworkBehaviour::RouteFor(CallKind kind, int target) const {
  NetworkIdentity* id = identity();
  NetworkSystem* sys = id ? id->system() : nullptr;
  // A result of 0 means the call goes nowhere, as for an object that is not spawned. Otherwise the
  // flags combine: an Rpc on the server both runs here and is sent, and a Command on a client is
  // just sent.
  if (!id || !sys || !id->spawned()) return 0;
  switch (kind) {
    case CallKind::Command:
      return sys->isServer() ? kRouteRunHere : kRouteSend;
    case CallKind::Rpc:
      return sys->isServer() ? (kRouteRunHere | kRouteSend) : 0;
    case CallKind::Target:
      if (!sys->isServer()) return 0;
      return target == 0 ? kRouteRunHere : kRouteSend;
  }
  return 0;
}

void NetworkBehaviour::Send(CallKind kind, int target, const CallDecl& call, const Writer& args) {
  // There is no null check on the identity or its system, so call this only after RouteFor has
  // returned kRouteSend, which requires both.
  NetworkIdentity* id = identity();
  int index = id->IndexOf(*this);
  if (index < 0) return;
  id->system()->SendCall(*id, index, kind, target, call, args);
}

void NetworkBehaviour::ReportUndeclared(CallKind kind) const {
  runtime().log().Warning(std::string("network: ") + ToString(kind) + " on " + TypeName() + " \"" +
                          gameObject().name + "\" was never declared in its Describe; not sent");
}

void NetworkBehaviour::ReportRefused(CallKind kind, const CallDecl& call, const char* why) const {
  runtime().log().Warning(std::string("network: ") + ToString(kind) + " " + call.name + " on " + TypeName() +
                          " \"" + gameObject().name + "\" not sent: " + why);
}

double NetworkBehaviour::CommandSenderRoundTrip() const {
  // Only a sender above 0 has a round trip to look up; otherwise the answer is 0. The result is in
  // seconds, so 80 ms becomes 0.08.
  NetworkSystem* sys = commandSender_ > 0 ? detail::SystemOf(*this) : nullptr;
  return sys ? sys->RoundTripMs(commandSender_) / 1000.0 : 0.0;
}

namespace {

// The member pointer picks which LayerCounters field the system is given with the message; it is
// the one difference between Refuse and RefuseRace. Without a system the drop is logged but not
// counted. The result is always false, so a check can return it directly.
bool RefuseWith(const NetworkBehaviour& part, uint64_t LayerCounters::*counter, int sender, const std::string& command,
                const std::string& why) {
  const std::string what = "command " + command + " from connection " + std::to_string(sender) + " on \"" +
                           part.gameObject().name + "\": " + why;
  if (NetworkSystem* sys = detail::SystemOf(part)) {
    sys->LogDropped(counter, what);
  } else {
    part.runtime().log().Warning("network: dropped " + what);
  }
  return false;
}

}  // namespace

bool NetworkBehaviour::Refuse(const std::string& command, const std::string& why) const {
  return RefuseWith(*this, &LayerCounters::refusedRequests, commandSender_, command, why);
}

bool NetworkBehaviour::RefuseRace(const std::string& command, const std::string& why) const {
  return RefuseWith(*this, &LayerCounters::racedRequests, commandSender_, command, why);
}

// Unlike SystemOf, this does not fall back to the runtime's module, so it is null until the
// identity has a system.
const NetContext* NetworkBehaviour::Context() const {
  NetworkIdentity* id = identity();
  return id ? id->system() : nullptr;
}

}  // namespace eng::net
