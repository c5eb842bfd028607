/*
 * Hands the vehicle component classes to the engine through RegisterType, one call per class. The
 * headers above bring in the classes that the calls name; CarLIfe and ToHouse, markers with an
 * empty Describe, come from Teleport.h, so that one include serves three of the calls.
 */
#include "vehicles/VehicleTypes.h"

#include "engine/scene/Types.h"
#include "vehicles/AntiRoll.h"
#include "vehicles/Car.h"
#include "vehicles/CarControl.h"
#include "vehicles/CarDamage.h"
#include "vehicles/CarDashboard.h"
#include "vehicles/CharacterDriver.h"
#include "vehicles/FuelApplying.h"
#include "vehicles/PlayerCarLink.h"
#include "vehicles/Seat.h"
#include "vehicles/Teleport.h"
#include "vehicles/Vehicle.h"
#include "vehicles/WheelAlignment.h"

namespace game {

void RegisterVehicleTypes() {
  eng::RegisterType<Seat>();
  eng::RegisterType<Vehicle>();
  eng::RegisterType<Car>();
  eng::RegisterType<CarControl>();
  eng::RegisterType<CarDamage>();
  eng::RegisterType<CharacterDriver>();
  eng::RegisterType<PlayerCarLink>();
  eng::RegisterType<CarDashboard>();
  eng::RegisterType<AntiRoll>();
  eng::RegisterType<WheelAlignment>();
  eng::RegisterType<FuelApplying>();
  eng::RegisterType<Teleport>();
  eng::RegisterType<CarLIfe>();
  eng::RegisterType<ToHouse>();
}

}  // namespace game
