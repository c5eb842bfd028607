#pragma once
// The heads-up display's second inventory panel, as an open container needs it: shown on the
// container's inventory with a kind ("Stock"), closed when the user walks away. The inventory screens
// implement it; without them a container still opens and closes, with nothing drawn.
#include <string>

namespace game {

class CharacterInventory;

class StockPanel {
 public:
  virtual ~StockPanel() = default;
  virtual void OpenSecondInventory(CharacterInventory& inventory, const std::string& kind) = 0;
  virtual void CloseSecondInventory() = 0;
};

}  // namespace game
