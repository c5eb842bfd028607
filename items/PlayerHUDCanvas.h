#pragma once
// The in-game display's info line: what the crosshair rests on (an item, a car to get in, the
// workbench, a box) writes its text here every frame, and the line shows it over that thing's spot on
// the screen while the writes keep coming (at most kInfoSeconds after the last). It also opens and
// closes the container panel of the inventory screen.
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"
#include "engine/ui/Text.h"
#include "items/InventoryScreen.h"

namespace game {

class PlayerHUDCanvas : public eng::Behaviour {
 public:
  VK_COMPONENT(PlayerHUDCanvas)
  // How long a line stays after the last write: the crosshair writes every frame it rests on a thing.
  static constexpr double kInfoSeconds = 0.1;

  eng::Ref<eng::ui::Text> Info;         // the info line's text
  eng::Ref<eng::GameObject> InfoPanel;  // shown and placed with it (its backing); the text's object when unset
  bool isShowinfo = false;
  double timeInfo = -1.0;
  std::string InfoLine;
  glm::vec3 InfoPosition{0.0f};
  int InfoFrame = -1;  // frame the line was last written

  void ShowInfo(const std::string& text, const glm::vec3& worldPosition);
  // A world position as canvas units from the canvas's middle: (vx w - w/2, vy h - h/2) for the main
  // camera's viewport point (vx, vy) and the canvas size (w, h); (0, 0) without a main camera.
  glm::vec2 GetWorldSpaceUIposition(const glm::vec3& worldPosition) const;

  // The container panel of the inventory screen: shows `inventory` with the cell type ("Stock"), or
  // closes when it is open.
  void OpenSecondInventory(CharacterInventory* inventory, const std::string& type) {
    if (InventoryScreen* screen = InventoryScreen::Of(runtime())) screen->OpenSecondInventory(inventory, type);
  }
  void CloseSecondInventory() {
    if (InventoryScreen* screen = InventoryScreen::Of(runtime())) screen->CloseSecondInventory();
  }

  void Start() override;
  void LateUpdate() override;

  static void Describe(auto& t) {
    t.Field("Info", &PlayerHUDCanvas::Info);
    t.Field("InfoPanel", &PlayerHUDCanvas::InfoPanel);
  }

 private:
  eng::GameObject* Panel() const;
  void ShowLine(bool shown);
};

}  // namespace game
