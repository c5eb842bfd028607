#pragma once
// The in-game display. For now it carries the info line that world items and tooltips write to; its
// panels and bars come with the inventory screens.
#include <string>

#include <glm/vec3.hpp>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Types.h"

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
};

}  // namespace game
