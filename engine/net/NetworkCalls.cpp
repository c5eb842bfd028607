// NetworkSystem: commands to the host and calls to clients.
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkSystem.h"
#include "engine/runtime/Runtime.h"

namespace eng::net {

namespace {

// The common layout of Command, Rpc and TargetRpc: varint netId, u8 behaviour, u8 call, arguments.
void WriteCallHeader(Writer& w, uint32_t netId, int behaviourIndex, uint8_t callIndex, const Writer& args) {
  // The net id comes first so the receiver can find the object before it interprets the two
  // indexes, which mean something only within that object.
  WriteVarUInt(w, netId);
  w.WriteU8(static_cast<uint8_t>(behaviourIndex));
  w.WriteU8(callIndex);
  // The argument bytes follow with no length before them. The receiving side hands InvokeCall the
  // same reader, already standing just past the call index.
  for (uint8_t b : args.Bytes()) w.WriteU8(b);
}

}  // namespace

// The arguments arrive already encoded, so one message is built here and the switch only decides
// who gets it.
void NetworkSystem::SendCall(NetworkIdentity& id, int behaviourIndex, CallKind kind, int target, const CallDecl& call,
                             const Writer& args) {
  Writer w;
  WriteCallHeader(w, id.netId(), behaviourIndex, call.index, args);
  switch (kind) {
    case CallKind::Command:
      QueueToHost(MsgType::Command, w);
      return;
    case CallKind::Rpc:
      // No client has a serverOnly object, so its net id would find nothing there.
      if (id.serverOnly) return;
      SendToObservers(id, MsgType::Rpc, w);
      return;
    case CallKind::Target: {
      Connection* c = FindConnection(target);
      // The connection must exist and also have the object; a client without it could only drop
      // the call as an unknown net id.
      bool observes = std::find(id.observers_.begin(), id.observers_.end(), target) != id.observers_.end();
      if (!c || !observes) {
        log().Warning("network: call " + call.name + " to connection " + std::to_string(target) +
                      " not sent: it does not have \"" + id.gameObject().name + "\"");
        return;
      }
      Queue(*c, MsgType::TargetRpc, w);
      return;
    }
  }
}

// Resolves a command step by step: net id to object, behaviour index to component, call index to
// declaration, then ownership. No argument is decoded until all of these hold. For example, 12/1/0
// means the second entry of object 12's Behaviours() and the first entry of that component's
// calls.
void NetworkSystem::ServerHandleCommand(int from, Reader& r) {
  uint32_t netId = ReadVarUInt(r);
  uint8_t behaviourIndex = r.ReadU8();
  uint8_t callIndex = r.ReadU8();
  if (r.Failed()) return LogDropped(&LayerCounters::malformed, "Command from " + std::to_string(from) + ": " + r.Error());
  NetworkIdentity* id = FindIdentity(netId);
  if (!id) {
    return LogDropped(&LayerCounters::unknownNetIds,
                      "Command from " + std::to_string(from) + " for object " + std::to_string(netId) + ": not spawned");
  }
  const auto& list = id->Behaviours();
  // The index comes from the wire, so it is bounded first. A component destroyed after spawning is
  // null in the list and ends up like an index out of range.
  NetworkBehaviour* b = behaviourIndex < list.size() ? list[behaviourIndex] : nullptr;
  const NetTypeInfo* info = b ? b->NetInfo() : nullptr;
  const CallDecl* call = info && callIndex < info->calls.size() ? &info->calls[callIndex] : nullptr;
  // Commands and calls to clients share one table, so the kind is compared too; otherwise an index
  // could run an Rpc handler as a command.
  if (!call || call->kind != CallKind::Command) {
    return LogDropped(&LayerCounters::unknownCalls, "Command from " + std::to_string(from) + ": \"" +
                                                        id->gameObject().name + "\" has no command " +
                                                        std::to_string(behaviourIndex) + "/" + std::to_string(callIndex));
  }
  if (id->ownerConnection_ != from) {
    // Only the owner's device speaks for an object; anything else is a bug or a cheat.
    return LogDropped(&LayerCounters::refusedCommands, "command " + call->name + " from connection " +
                                                           std::to_string(from) + " on \"" + id->gameObject().name +
                                                           "\", which it does not own");
  }
  // While this is set, ObjectOf answers null for objects the sender does not have. It must go back
  // to -1 afterwards, or later lookups would be filtered for this sender.
  readingCommandFrom_ = from;
  const bool read = b->InvokeCall(*call, r, *this, from);
  readingCommandFrom_ = -1;
  if (!read) {
    LogDropped(&LayerCounters::malformed, "command " + call->name + " from " + std::to_string(from) + ": " + r.Error());
  }
}

// Serves both kinds of call to clients; the caller passes the kind. There is no ownership test,
// because these calls come from the host and not from an owner.
void NetworkSystem::ClientHandleCall(CallKind kind, Reader& r) {
  const char* what = kind == CallKind::Rpc ? "Rpc" : "TargetRpc";
  uint32_t netId = ReadVarUInt(r);
  uint8_t behaviourIndex = r.ReadU8();
  uint8_t callIndex = r.ReadU8();
  if (r.Failed()) return LogDropped(&LayerCounters::malformed, std::string(what) + ": " + r.Error());
  NetworkIdentity* id = FindIdentity(netId);
  if (!id) {
    return LogDropped(&LayerCounters::unknownNetIds,
                      std::string(what) + " for object " + std::to_string(netId) + ": not spawned here");
  }
  const auto& list = id->Behaviours();
  NetworkBehaviour* b = behaviourIndex < list.size() ? list[behaviourIndex] : nullptr;
  const NetTypeInfo* info = b ? b->NetInfo() : nullptr;
  const CallDecl* call = info && callIndex < info->calls.size() ? &info->calls[callIndex] : nullptr;
  // The declared kind must equal the message's kind, so an Rpc message cannot start a TargetRpc
  // handler.
  if (!call || call->kind != kind) {
    return LogDropped(&LayerCounters::unknownCalls, std::string(what) + ": \"" + id->gameObject().name +
                                                        "\" has no such call " + std::to_string(behaviourIndex) +
                                                        "/" + std::to_string(callIndex));
  }
  // The sender is -1 because only commands have one.
  if (!b->InvokeCall(*call, r, *this, -1)) {
    LogDropped(&LayerCounters::malformed, std::string(what) + " " + call->name + ": " + r.Error());
  }
}

}  // namespace eng::net
