#include "vehicles/PlayerCarLink.h"

#include <glm/geometric.hpp>

#include "characters/AIAuthority.h"
#include "characters/CharacterSystem.h"
#include "characters/ZombieDamage.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "vehicles/CharacterDriver.h"
#include "vehicles/Vehicle.h"

namespace game {

void PlayerCarLink::Awake() {
  vehicle_ = gameObject().GetComponent<Vehicle>();
  body_ = gameObject().GetComponent<eng::Rigidbody>();
}

bool PlayerCarLink::UnderControl() const {
  if (!canControl || !vehicle_) return false;
  // The host hears the driver's input; a client only sees that someone is at the wheel.
  return DecidesAI(*this) ? vehicle_->incontrol : vehicle_->hasDriver;
}

int32_t PlayerCarLink::DriverNetID() const {
  CharacterDriver* driver = vehicle_ ? vehicle_->Driver() : nullptr;
  CharacterSystem* body = driver ? driver->character.Get() : nullptr;
  return body ? body->NetID.Get() : -1;
}

bool PlayerCarLink::DrivenHere() const {
  CharacterDriver* driver = vehicle_ ? vehicle_->Driver() : nullptr;
  CharacterSystem* body = driver ? driver->character.Get() : nullptr;
  return body && body->IsMine;
}

void PlayerCarLink::RewardDriver(int lifeLoss) {
  CharacterDriver* driver = vehicle_ ? vehicle_->Driver() : nullptr;
  if (!driver || !isServer()) return;
  const int connection = driver->connectionToClient();
  // The host's own player is paid where the strike was decided; others through their connection.
  if (connection > 0) Target(connection, &PlayerCarLink::TargetStrikePaid, int32_t{lifeLoss});
}

void PlayerCarLink::TargetStrikePaid(int32_t) {
  // The car's wear comes with its synchronised health; the driver's device only earns here.
  for (ZombieDamage* strikes : gameObject().GetComponentsInChildren<ZombieDamage>(true)) strikes->PayDriverHere();
}

void PlayerCarLink::Update() {
  const float dt = runtime().time().deltaTime;
  const glm::vec3 position = transform().position();
  eng::Rigidbody* body = body_.Get();
  if (body && DecidesAI(*this)) {
    speed_ = body->speed();
  } else if (havePosition_ && dt > 0.0f) {
    // A client's car follows the host's pose: its speed is how far it moved.
    speed_ = glm::mix(speed_, glm::length(position - lastPosition_) / dt, 0.3f);
  }
  lastPosition_ = position;
  havePosition_ = true;
  ActiveVehicleSlot& slot = ActivePlayerVehicle(runtime());
  if (DrivenHere()) {
    slot.vehicle = this;
    slot.alive = this;
  } else if (slot.vehicle == this) {
    slot = ActiveVehicleSlot{};
  }
}

void PlayerCarLink::OnDestroy() {
  ActiveVehicleSlot& slot = ActivePlayerVehicle(runtime());
  if (slot.vehicle == this) slot = ActiveVehicleSlot{};
}

}  // namespace game
