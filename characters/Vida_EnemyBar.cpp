#include "characters/Vida_EnemyBar.h"

#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/runtime/Runtime.h"

namespace game {

void Vida_EnemyBar::UpdateBarra(uint8_t vida, uint8_t Vidamax) {
  // A body whose maximum is 0 shows an empty bar rather than dividing by it.
  FillAmount = Vidamax == 0 ? 0.0f : std::clamp(static_cast<float>(vida) / static_cast<float>(Vidamax), 0.0f, 1.0f);
  if (eng::GameObject* fill = VidaAmount.Get()) {
    glm::vec3 scale = fill->transform().localScale();
    scale.x = FullWidth * FillAmount;
    fill->transform().SetLocalScale(scale);
    // Keep the bar's left edge in place as it shrinks.
    glm::vec3 at = fill->transform().localPosition();
    at.x = -0.5f * FullWidth * (1.0f - FillAmount);
    fill->transform().SetLocalPosition(at);
  }
}

void Vida_EnemyBar::LateUpdate() {
  if (!runtime().options().drawsPicture) return;  // only the picture shows which way it faces
  if (!Player) Player = runtime().FindWithTag("Player");
  eng::GameObject* player = Player.Get();
  // Until a player body exists (a spectator, the walking eye) the bar faces the camera.
  if (!player) player = runtime().FindWithTag("MainCamera");
  if (!player) return;
  glm::vec3 toPlayer = player->transform().position() - transform().position();
  toPlayer.y = 0.0f;
  if (glm::length(toPlayer) <= 1e-4f) return;
  transform().SetRotation(glm::quatLookAtLH(glm::normalize(toPlayer), glm::vec3(0.0f, 1.0f, 0.0f)));
}

}  // namespace game
