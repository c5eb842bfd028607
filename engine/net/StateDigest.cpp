/*
 * Hashes each declared synchronised variable of the spawned objects from its serialised bytes. Ids
 * are sorted first, so the result does not depend on the order in which a device spawned them.
 */
#include "engine/net/StateDigest.h"

#include <algorithm>

#include "engine/net/Message.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkSystem.h"

namespace eng::net {

namespace {

uint32_t Fnv1a(std::span<const uint8_t> bytes) {
  uint32_t h = 2166136261u;
  for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
  return h;
}

}  // namespace

std::vector<VariableDigest> DigestSharedState(NetworkSystem& system) {
  std::vector<VariableDigest> out;
  std::vector<uint32_t> ids = system.SpawnedIds();
  std::sort(ids.begin(), ids.end());
  for (uint32_t id : ids) {
    NetworkIdentity* identity = system.FindIdentity(id);
    if (!identity) continue;
    const std::vector<NetworkBehaviour*>& parts = identity->Behaviours();
    for (size_t p = 0; p < parts.size(); ++p) {
      NetworkBehaviour* part = parts[p];
      // Empty slots and parts without net info are skipped but still counted, so the index in a
      // name stays the part's real position.
      const NetTypeInfo* info = part ? part->NetInfo() : nullptr;
      if (!info) continue;
      for (const SyncDecl& decl : info->syncs) {
        Writer w;
        // The system serves as the NetContext for the declaration's writer.
        decl.write(*part, w, system);
        out.push_back({id, std::to_string(p) + "." + decl.name, Fnv1a(w.Bytes())});
      }
    }
  }
  return out;
}

}  // namespace eng::net
