#pragma once
// What a player sitting in a car sees of it: its name, speed and fuel, and how to get out.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Types.h"

namespace game {

class CarDashboard : public eng::Behaviour {
 public:
  VK_COMPONENT(CarDashboard)
  std::string LeaveHint = "F: get out";

  // The line shown, or empty while this device's player is not in the car.
  std::string Line() const;

  void OnGUI() override;

  static void Describe(auto& t) { t.Field("LeaveHint", &CarDashboard::LeaveHint); }
};

}  // namespace game
