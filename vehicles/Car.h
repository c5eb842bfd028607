#pragma once
// The game's own car: its driver's input reaches the wheel model on the host while it keeps
// arriving; the engine runs while someone sits at the wheel.
#include <glm/vec2.hpp>

#include "engine/scene/Ref.h"
#include "vehicles/PlayerCarLink.h"
#include "vehicles/Vehicle.h"

namespace game {

class CarControl;
class PlayerCarLink;

class Car : public Vehicle {
 public:
  VK_COMPONENT(Car)
  // The driver's device repeats a held input four times a second; longer silence is no input.
  static constexpr double kInputTimeoutSeconds = 0.75;
  eng::Ref<CarControl> car;
  glm::vec2 inputTemp{0.0f};
  bool brakeTemp = false;

  void Drive(const glm::vec2& input, bool brake) override;
  void driving(const glm::vec3& input, bool brake);

  void Awake() override;
  void Update() override;

  static void Describe(auto& t) {
    Vehicle::Describe(t);
    t.Field("car", &Car::car);
  }

 private:
  double lastInputAt_ = 0.0;
  eng::Ref<PlayerCarLink> link_;
};

}  // namespace game
