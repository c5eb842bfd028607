#pragma once
// The layer's wire format. A transport packet carries one or more messages, each framed as
//   u8 type, varint body length, body
// so a receiver can skip a message it cannot use (unknown type, object not spawned here) and go on
// with the rest of the packet. Everything travels reliably and in order on one channel, so messages
// are handled in the order they were sent.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "engine/net/Message.h"

namespace eng::net {

inline constexpr uint8_t kLayerChannel = 0;
// A packet is sent once it grows past this, so one frame's traffic never becomes one huge packet.
inline constexpr size_t kPacketTarget = 32 * 1024;
// State masks are one 32-bit number per object, a bit per networked component.
inline constexpr size_t kMaxSyncedBehaviours = 32;
// Longest message body we accept (a full object state with long texts fits easily).
inline constexpr size_t kMaxMessageBody = 200 * 1024;

enum class MsgType : uint8_t {
  SceneChange = 1,  // host -> client: text scene name; load it, then report Ready
  Ready = 2,        // client -> host: the scene is loaded, send me the objects
  AddPlayer = 3,    // client -> host: make my player object
  Spawn = 4,        // host -> client: a networked object and its full state
  SpawnsDone = 5,   // host -> client: every object that existed at Ready has been sent
  Destroy = 6,      // host -> client: varint netId
  Owner = 7,        // host -> client: varint netId, u8 flags (kOwned, kLocalPlayer)
  Sync = 8,         // host -> client: changed synchronised variables of one object
  Command = 9,      // client -> host: varint netId, u8 behaviour, u8 call, arguments
  Rpc = 10,         // host -> clients: same layout as Command
  TargetRpc = 11,   // host -> one client: same layout as Command
};
inline constexpr uint8_t kMaxMsgType = 11;

const char* ToString(MsgType type);

// Spawn / Owner flags.
inline constexpr uint8_t kFlagOwned = 1;
inline constexpr uint8_t kFlagLocalPlayer = 2;
inline constexpr uint8_t kFlagSceneObject = 4;

// Appends one framed message to `packet`; false when the body is too long to frame.
bool AppendMessage(Writer& packet, MsgType type, std::span<const uint8_t> body);

// Walks the messages of one packet in order. Returns false when the framing itself is broken (the
// rest of the packet is then unusable); `error` says why.
bool ForEachMessage(std::span<const uint8_t> packet,
                    const std::function<void(uint8_t type, std::span<const uint8_t> body)>& visit,
                    std::string* error);

}  // namespace eng::net
