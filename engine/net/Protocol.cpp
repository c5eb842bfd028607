/*
 * Turns messages into framed bytes and back, and maps objects to network ids and back through a
 * NetContext. AppendMessage and ForEachMessage mirror each other: a type byte, a varint body
 * length, then the body. Read errors are carried in the Reader's own failed state, so callers
 * check Failed() instead of a separate result.
 */
#include "engine/net/Protocol.h"

#include <cmath>
#include <limits>

#include "engine/net/NetTypes.h"

namespace eng::net {

const char* ToString(MsgType type) {
  switch (type) {
    case MsgType::SceneChange: return "SceneChange";
    case MsgType::Ready: return "Ready";
    case MsgType::AddPlayer: return "AddPlayer";
    case MsgType::Spawn: return "Spawn";
    case MsgType::SpawnsDone: return "SpawnsDone";
    case MsgType::Destroy: return "Destroy";
    case MsgType::Owner: return "Owner";
    case MsgType::Sync: return "Sync";
    case MsgType::Command: return "Command";
    case MsgType::Rpc: return "Rpc";
    case MsgType::TargetRpc: return "TargetRpc";
  }
  return "unknown";
}

// Seven bits per byte, lowest first; the high bit says another byte follows. 300 becomes 0xAC
// 0x02: the low seven bits (44) with the high bit set, then 2.
void WriteVarUInt(Writer& w, uint32_t v) {
  while (v >= 0x80) {
    w.WriteU8(static_cast<uint8_t>(v | 0x80));
    v >>= 7;
  }
  w.WriteU8(static_cast<uint8_t>(v));
}

uint32_t ReadVarUInt(Reader& r) {
  uint32_t v = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    uint8_t b = r.ReadU8();
    if (r.Failed()) return 0;
    // The fifth byte has room for bits 28 to 31 only. The mask also covers the continuation bit,
    // so a sixth byte is never read.
    if (shift == 28 && (b & 0xF0)) break;  // more than 32 bits: not written by us
    v |= static_cast<uint32_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return v;
  }
  FailReader(r);
  return 0;
}

size_t VarUIntSize(uint32_t v) {
  size_t n = 1;
  while (v >= 0x80) {
    v >>= 7;
    ++n;
  }
  return n;
}

void FailWriter(Writer& w) { w.WriteFloat(std::numeric_limits<float>::quiet_NaN()); }

// Reads past the end on purpose: that sets the failed state, so whatever was left in the reader is
// used up.
void FailReader(Reader& r) {
  while (!r.Failed()) r.ReadU8();
}

// A component gives the id of its game object, so ResolveNetId returns the object and not the
// component. Null and other kinds of object give 0.
uint32_t NetIdOfObject(const Object* target, const NetContext& c) {
  if (!target) return 0;
  if (auto* obj = dynamic_cast<const GameObject*>(target)) return c.NetIdOf(obj);
  if (auto* comp = dynamic_cast<const Component*>(target)) return c.NetIdOf(&comp->gameObject());
  return 0;
}

GameObject* ResolveNetId(uint32_t netId, const NetContext& c) { return c.ObjectOf(netId); }

bool AppendMessage(Writer& packet, MsgType type, std::span<const uint8_t> body) {
  // Checked before the first write, so a refused body leaves the packet as it was.
  if (body.size() > kMaxMessageBody) return false;
  packet.WriteU8(static_cast<uint8_t>(type));
  WriteVarUInt(packet, static_cast<uint32_t>(body.size()));
  for (uint8_t b : body) packet.WriteU8(b);
  return true;
}

// Messages ahead of a broken one have already been visited when this returns false. Bodies are
// views into the packet, not copies.
bool ForEachMessage(std::span<const uint8_t> packet,
                    const std::function<void(uint8_t type, std::span<const uint8_t> body)>& visit,
                    std::string* error) {
  size_t offset = 0;
  while (offset < packet.size()) {
    Reader header(packet.subspan(offset));
    uint8_t type = header.ReadU8();
    uint32_t length = ReadVarUInt(header);
    if (header.Failed()) {
      if (error) *error = "truncated message header at byte " + std::to_string(offset);
      return false;
    }
    size_t start = offset + header.Offset();
    // Compared with the bytes left instead of adding to start, so a huge length cannot wrap. With
    // 10 bytes and start at 2, a length of 9 is refused because 8 remain.
    if (length > kMaxMessageBody || length > packet.size() - start) {
      if (error) {
        *error = "message at byte " + std::to_string(offset) + " claims " + std::to_string(length) +
                 " bytes, " + std::to_string(packet.size() - start) + " left";
      }
      return false;
    }
    visit(type, packet.subspan(start, length));
    offset = start + length;
  }
  return true;
}

}  // namespace eng::net
