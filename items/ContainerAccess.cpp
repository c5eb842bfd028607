/*
 * Keeps one open container per connection: Open records it, MayReach tests an exchange against
 * that record and the distance, and Close drops it.
 */
#include "items/ContainerAccess.h"

#include <glm/geometric.hpp>

#include "engine/scene/GameObject.h"
#include "items/CharacterInventory.h"

namespace game {

// Opening a second container replaces the first, so a connection has at most one.
void ContainerAccess::Open(int connection, CharacterInventory& container) { open_[connection] = &container; }

void ContainerAccess::Close(int connection) { open_.erase(connection); }

CharacterInventory* ContainerAccess::OpenedBy(int connection) const {
  auto it = open_.find(connection);
  return it == open_.end() ? nullptr : it->second.Get();
}

bool ContainerAccess::MayReach(int connection, const CharacterInventory& container, const CharacterInventory& character) {
  if (OpenedBy(connection) != &container) return false;
  float distance = glm::length(container.transform().position() - character.transform().position());
  if (distance <= kReach) return true;
  // Walking back within kReach is not enough afterwards: the container has to be opened again.
  Close(connection);
  return false;
}

}  // namespace game
