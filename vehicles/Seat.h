#pragma once
// One place in a vehicle. The host writes who sits where; every machine then puts that body on the
// seat (as a child of the seat's object) and takes it off again when the seat empties.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class CharacterDriver;
class Vehicle;

class Seat : public eng::Behaviour {
 public:
  VK_COMPONENT(Seat)
  eng::Ref<Vehicle> VehicleRoot;  // the root's when empty
  std::string SeatID = "S1";
  std::string CharacterID;
  int PassengerID = -1;  // network id of the body in it; -1 empty
  bool IsDriver = false;
  bool Active = false;
  eng::Ref<CharacterDriver> passenger;

  // Lets go of every body on the seat and of its passenger.
  void CleanSeat();
  // A seat without a body on it is inactive and has no passenger.
  void CheckSeat();

  void Awake() override;

  static void Describe(auto& t) {
    t.Field("VehicleRoot", &Seat::VehicleRoot);
    t.Field("SeatID", &Seat::SeatID);
    t.Field("CharacterID", &Seat::CharacterID);
    t.Field("PassengerID", &Seat::PassengerID);
    t.Field("IsDriver", &Seat::IsDriver);
    t.Field("Active", &Seat::Active);
  }
};

}  // namespace game
