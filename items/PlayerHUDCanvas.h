#pragma once
// The in-game display. For now it carries the info line that world items and tooltips write to; its
// panels and bars come with the inventory screens.
#include <string>

#include <glm/vec3.hpp>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Types.h"
#include "items/InventoryScreen.h"

namespace game {

class PlayerHUDCanvas : public eng::Behaviour {
 public:
  VK_COMPONENT(PlayerHUDCanvas)
  std::string InfoLine;
  glm::vec3 InfoPosition{0.0f};
  int InfoFrame = -1;  // frame the line was last written; the display shows it for that frame

  void ShowInfo(const std::string& text, const glm::vec3& worldPosition) {
    InfoLine = text;
    InfoPosition = worldPosition;
    InfoFrame = static_cast<int>(runtime().time().frameCount);
  }

  // The container panel of the inventory screen: shows `inventory` with the cell type ("Stock"), or
  // closes when it is open.
  void OpenSecondInventory(CharacterInventory* inventory, const std::string& type) {
    if (InventoryScreen* screen = InventoryScreen::Of(runtime())) screen->OpenSecondInventory(inventory, type);
  }
  void CloseSecondInventory() {
    if (InventoryScreen* screen = InventoryScreen::Of(runtime())) screen->CloseSecondInventory();
  }
};

}  // namespace game
