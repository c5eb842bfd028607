#pragma once
// On every character: asks the host for a seat, sends the driving input of the local player and
// gets out again. The host checks each request against its own world: the car exists, is within
// reach of the sender's living body, and the sender sits nowhere yet.
//
//   driver->Drive({steer, throttle}, brake);   // owner, every frame while seated
//   driver->OutVehicle();                      // owner
#include <cstdint>

#include <glm/vec2.hpp>

#include "characters/CharacterSeams.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/scene/Ref.h"

namespace game {

class CharacterSystem;
class Seat;
class Vehicle;

class CharacterDriver : public eng::net::NetworkBehaviour, public VehicleSeat {
 public:
  VK_COMPONENT(CharacterDriver)
  // How far from the car's centre the body may stand to take it: the interaction reach beyond the
  // car's half length, plus what the body moves between two position samples.
  static constexpr float kCarReach = 9.0f;
  // A driving input is sent again at least this often while it stays the same.
  static constexpr float kInputRepeatSeconds = 0.25f;

  eng::Ref<Seat> DrivingSeat;
  eng::Ref<CharacterSystem> character;
  eng::Ref<Vehicle> CurrentVehicle;

  // Host: the "PickupCarCallback" the car sends to the character its interaction ray came from.
  void PickupCarCallback(eng::Ref<eng::GameObject> car);
  void Drive(const glm::vec2& input, bool brake);
  void OutVehicle();
  // Off the vehicle: the body is free again and walks.
  void NoVehicle() override;
  // Every machine, each frame the seat holds this body: on the seat, without its walker.
  void SitIn(Vehicle& vehicle, Seat& seat);

  bool Seated() const;
  bool Alive() const;
  // The network id the seats hold for this body (its object's), or -1.
  int NetworkID() const;

  void CmdRequstToGetCar(uint32_t carid);
  void RpcCarCallback(uint32_t carid, uint32_t driverid, int32_t seatid);
  void CmdDrive(float steer, float throttle, bool brake);
  void CmdOutVehicle();
  void RpcOutVehicle();

  void Awake() override;

  static void Describe(auto& t) {
    eng::net::Cmd(t, "CmdRequstToGetCar", &CharacterDriver::CmdRequstToGetCar);
    eng::net::Rpc(t, "RpcCarCallback", &CharacterDriver::RpcCarCallback);
    eng::net::Cmd(t, "CmdDrive", &CharacterDriver::CmdDrive);
    eng::net::Cmd(t, "CmdOutVehicle", &CharacterDriver::CmdOutVehicle);
    eng::net::Rpc(t, "RpcOutVehicle", &CharacterDriver::RpcOutVehicle);
    t.Method("PickupCarCallback", &CharacterDriver::PickupCarCallback);
  }

 private:
  // Host: the first free seat of the car, told to everyone.
  void TakeSeat(Vehicle& vehicle);
  Vehicle* VehicleOf(uint32_t netId) const;

  bool walkerTaken_ = false;
  uint64_t leftAtFrame_ = ~uint64_t{0};
  glm::vec2 lastInput_{0.0f};
  bool lastBrake_ = false;
  double lastSent_ = -1.0;
};

}  // namespace game
