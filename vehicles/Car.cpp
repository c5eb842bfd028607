#include "vehicles/Car.h"

#include "engine/scene/GameObject.h"
#include "vehicles/CarControl.h"
#include "vehicles/PlayerCarLink.h"

namespace game {

void Car::Awake() {
  Vehicle::Awake();
  if (!car) car = gameObject().GetComponent<CarControl>();
  link_ = gameObject().GetComponent<PlayerCarLink>();
}

void Car::driving(const glm::vec3& input, bool brake) {
  inputTemp = glm::vec2(input.x, input.y);
  brakeTemp = brake;
  incontrol = input.x != 0.0f || input.y != 0.0f || input.z != 0.0f || brake;
  lastInputAt_ = runtime().time().time;
}

void Car::Drive(const glm::vec2& input, bool brake) { driving(glm::vec3(input.x, input.y, 0.0f), brake); }

void Car::Update() {
  Vehicle::Update();
  CarControl* control = car.Get();
  if (!control || !OnHostHere()) return;
  // A driver whose input stops arriving (a lost connection) lets go of the keys.
  if (incontrol && runtime().time().time - lastInputAt_ > kInputTimeoutSeconds) incontrol = false;
  // A wrecked car does not answer its driver until it is mended.
  PlayerCarLink* link = link_.Get();
  const bool answers = !link || link->canControl;
  if (incontrol && answers) control->Controller(inputTemp, brakeTemp);
  control->StartEngine(hasDriver);
}

}  // namespace game
