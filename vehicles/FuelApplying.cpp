/*
 * At start, finds the closest car, sends it the fuel as a message and destroys its own object,
 * even when no car was in reach.
 */
#include "vehicles/FuelApplying.h"

#include <glm/geometric.hpp>

#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "vehicles/CarControl.h"

namespace game {

void FuelApplying::Start() {
  CarControl* nearest = nullptr;
  // Starting from MinDistance makes the limit exclusive: a car at exactly 2.0 gets nothing.
  float best = MinDistance;
  for (CarControl* car : runtime().FindObjectsOfType<CarControl>()) {
    const float d = glm::length(car->transform().position() - transform().position());
    if (d < best) {
      best = d;
      nearest = car;
    }
  }
  if (nearest) nearest->gameObject().SendMessage("ApplyFuel", FuelPlus);
  runtime().Destroy(&gameObject());
}

}  // namespace game
