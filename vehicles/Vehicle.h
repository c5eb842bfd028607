#pragma once
// A vehicle: something that can be hurt, with seats whose occupants the host decides and every
// machine mirrors through the seat text ("7,-1," : seat 0 holds network id 7, seat 1 is empty).
// The host also owns its pose; clients ease halfway toward the synchronised pose each frame.
//
//   vehicle->FindOpenSeatID();                 // first empty seat or -1
//   vehicle->GetInTheVehicle(driver, seat);    // host, then every machine through the call
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "characters/DamageManager.h"
#include "engine/net/SyncVar.h"
#include "engine/scene/Ref.h"

namespace game {

class CharacterDriver;
class Seat;

class Vehicle : public DamageManager {
 public:
  VK_COMPONENT(Vehicle)
  std::vector<eng::Ref<Seat>> Seats;  // found among the children when empty
  std::string VehicleName = "Car";
  eng::net::SyncVar<std::string> VehicleID{""};
  bool incontrol = false;
  eng::net::SyncVar<std::string> SeatsData{""};
  eng::net::SyncVar<glm::vec3> positionSync{glm::vec3(0.0f)};
  eng::net::SyncVar<glm::quat> rotationSync{glm::quat(1.0f, 0.0f, 0.0f, 0.0f)};
  bool hasDriver = false;

  // The "Pickup" of the host's interaction ray: the character asks for its seat.
  virtual void Pickup(eng::Ref<eng::GameObject> character);
  virtual void Drive(const glm::vec2& input, bool brake) {}
  // The look-at ray: "Get in" and the name over the vehicle.
  void GetInfo();

  void GetInTheVehicle(CharacterDriver& driver, int seatID);
  void GetOutTheVehicle(CharacterDriver& driver);
  int FindOpenSeatID() const;
  // The seat index holding this network id, or -1.
  int SeatOf(int passengerID) const;
  Seat* SeatAt(int index) const;
  // The body in the driver's seat, or none.
  CharacterDriver* Driver() const;
  void GenSeatsData();
  void OnSeatDataChanged(std::string seatsdata);

  void OnDestroyed() override;
  // A wrecked vehicle is hidden: its bodies get off first, and the host empties its seats.
  void SetEnable(bool enable) override;
  void OnStartServer() override;
  void Awake() override;
  void Update() override;

  static void Describe(auto& t) {
    DamageManager::Describe(t);
    t.Field("Seats", &Vehicle::Seats);
    t.Field("VehicleName", &Vehicle::VehicleName);
    t.Field("hasDriver", &Vehicle::hasDriver);
    eng::net::Sync(t, "VehicleID", &Vehicle::VehicleID, 64u);
    eng::net::Sync(t, "SeatsData", &Vehicle::SeatsData, 128u, &Vehicle::OnSeatDataChanged);
    eng::net::Sync(t, "positionSync", &Vehicle::positionSync, 256u);
    eng::net::Sync(t, "rotationSync", &Vehicle::rotationSync, 512u);
    t.Method("Pickup", &Vehicle::Pickup);
    t.Method("GetInfo", &Vehicle::GetInfo);
  }

 protected:
  bool OnHostHere() const;

 private:
  void KeepSeats();
  void FollowPose();
  void CleanAllSeats();
};

}  // namespace game
