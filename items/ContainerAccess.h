#pragma once
// The host's own record of which container each connection has open. A client can only exchange items
// with the container the host handed it, and only while its character stays within reach of it.
#include <unordered_map>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Ref.h"

namespace game {

class CharacterInventory;

class ContainerAccess {
 public:
  // Farther than this from the container, a character can no longer reach into it.
  static constexpr float kReach = 6.0f;

  static ContainerAccess& Of(eng::Runtime& rt) { return rt.State<ContainerAccess>(); }

  void Open(int connection, CharacterInventory& container);
  void Close(int connection);
  // The container the connection has open, or none (also none once the container is gone).
  CharacterInventory* OpenedBy(int connection) const;
  // True when `connection` has `container` open and `character` stands within reach; an out-of-reach
  // record is cleared.
  bool MayReach(int connection, const CharacterInventory& container, const CharacterInventory& character);

 private:
  std::unordered_map<int, eng::Ref<CharacterInventory>> open_;
};

}  // namespace game
