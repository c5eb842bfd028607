/*
 * Finds a seat's vehicle at the root of its hierarchy and empties the seat, detaching the bodies
 * parented to it and telling the passenger it has no vehicle.
 */
#include "vehicles/Seat.h"

#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "vehicles/CharacterDriver.h"
#include "vehicles/Vehicle.h"

namespace game {

void Seat::Awake() {
  if (!VehicleRoot) VehicleRoot = transform().root().gameObject().GetComponent<Vehicle>();
}

void Seat::CleanSeat() {
  // Collected first because SetParent changes the child list that the first loop walks.
  std::vector<CharacterDriver*> seated;
  for (eng::Transform* child : transform().children()) {
    if (auto* driver = child->gameObject().GetComponent<CharacterDriver>()) seated.push_back(driver);
  }
  for (CharacterDriver* driver : seated) {
    driver->transform().SetParent(nullptr, true);
    driver->DrivingSeat = nullptr;
  }
  if (CharacterDriver* p = passenger.Get()) p->NoVehicle();
  passenger = nullptr;
}

void Seat::CheckSeat() {
  if (!transform().children().empty()) return;
  Active = false;
  passenger = nullptr;
}

}  // namespace game
