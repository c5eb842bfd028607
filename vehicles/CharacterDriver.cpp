#include "vehicles/CharacterDriver.h"

#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "characters/CharacterSystem.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkSystem.h"
#include "engine/physics/CharacterController.h"
#include "engine/runtime/MathUtil.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "vehicles/Seat.h"
#include "vehicles/Vehicle.h"

namespace game {

namespace {

// Where a body stands after getting out: beside the car, on the side of its seat.
glm::vec3 ExitPoint(const Vehicle& vehicle, const Seat* seat) {
  const eng::Transform& car = vehicle.transform();
  float side = -1.0f;
  if (seat) side = car.InverseTransformPoint(seat->transform().position()).x > 0.0f ? 1.0f : -1.0f;
  glm::vec3 right = car.right();
  right.y = 0.0f;
  if (glm::length(right) < 1e-4f) right = glm::vec3(1.0f, 0.0f, 0.0f);
  glm::vec3 at = car.position() + glm::normalize(right) * (side * 2.0f);
  at.y = car.position().y + 0.1f;
  return at;
}

}  // namespace

void CharacterDriver::Awake() {
  if (!character) character = gameObject().GetComponent<CharacterSystem>();
}

int CharacterDriver::NetworkID() const {
  auto* id = gameObject().GetComponent<eng::net::NetworkIdentity>();
  return id && id->spawned() ? static_cast<int>(id->netId()) : -1;
}

bool CharacterDriver::Alive() const {
  CharacterSystem* body = character.Get();
  return body && body->IsAlive && body->HP.Get() > 0;
}

bool CharacterDriver::Seated() const {
  if (DrivingSeat || CurrentVehicle) return true;
  // The host's own word: any seat in the world holding this body.
  const int id = NetworkID();
  if (id == -1) return false;
  for (Vehicle* v : runtime().FindObjectsOfType<Vehicle>()) {
    if (v->SeatOf(id) != -1) return true;
  }
  return false;
}

Vehicle* CharacterDriver::VehicleOf(uint32_t netId) const {
  auto* net = runtime().GetModule<eng::net::NetworkSystem>();
  eng::GameObject* obj = net && netId != 0 ? net->FindLocalObject(netId) : nullptr;
  return obj ? obj->GetComponent<Vehicle>() : nullptr;
}

void CharacterDriver::PickupCarCallback(eng::Ref<eng::GameObject> car) {
  // Mended: the car's call reaches the character on the host, so the host seats it at once
  // instead of sending itself a command for a body it may not own.
  if (!isServer() || !car) return;
  if (Vehicle* vehicle = car->GetComponent<Vehicle>()) TakeSeat(*vehicle);
}

void CharacterDriver::CmdRequstToGetCar(uint32_t carid) {
  Vehicle* vehicle = VehicleOf(carid);
  if (FromRemoteClient()) {
    if (!vehicle) return (void)Refuse("CmdRequstToGetCar", "no car with network id " + std::to_string(carid));
    if (!Alive()) return (void)Refuse("CmdRequstToGetCar", "the body is dead");
    const float distance = glm::length(vehicle->transform().position() - transform().position());
    if (!(distance <= kCarReach)) {
      return (void)Refuse("CmdRequstToGetCar", "the car is " + std::to_string(static_cast<int>(distance)) + " m away");
    }
    if (Seated()) return (void)Refuse("CmdRequstToGetCar", "the body already has a seat");
  }
  if (vehicle) TakeSeat(*vehicle);
}

void CharacterDriver::TakeSeat(Vehicle& vehicle) {
  if (!Alive()) return;
  // Mended: a body already seated gets no second seat.
  if (Seated()) {
    runtime().log().Info("CharacterDriver \"" + gameObject().name + "\": already seated; no second seat");
    return;
  }
  // F both leaves a car and interacts: the ray of that same press does not take the car again.
  if (leftAtFrame_ == static_cast<uint64_t>(runtime().time().frameCount)) return;
  const int seat = vehicle.FindOpenSeatID();
  vehicle.GetInTheVehicle(*this, seat);
  const uint32_t carid = vehicle.netId();
  RpcAll(&CharacterDriver::RpcCarCallback, carid, static_cast<uint32_t>(std::max(NetworkID(), 0)), int32_t{seat});
}

void CharacterDriver::RpcCarCallback(uint32_t carid, uint32_t driverid, int32_t seatid) {
  runtime().log().Info("Found a car netID(" + std::to_string(carid) + ") callback : Find open seat = " +
                       std::to_string(seatid));
  (void)driverid;
  if (isServer()) return;  // the host seated the body before it called
  if (Vehicle* vehicle = VehicleOf(carid)) vehicle->GetInTheVehicle(*this, seatid);
}

void CharacterDriver::Drive(const glm::vec2& input, bool brake) {
  if (!Seated()) return;
  const double now = runtime().time().time;
  const bool same = input == lastInput_ && brake == lastBrake_;
  if (same && lastSent_ >= 0.0 && now - lastSent_ < kInputRepeatSeconds) return;
  lastInput_ = input;
  lastBrake_ = brake;
  lastSent_ = now;
  Command(&CharacterDriver::CmdDrive, input.x, input.y, brake);
}

void CharacterDriver::CmdDrive(float steer, float throttle, bool brake) {
  if (!std::isfinite(steer) || !std::isfinite(throttle)) {
    if (FromRemoteClient()) Refuse("CmdDrive", "an input that is not a number");
    return;
  }
  Seat* seat = DrivingSeat.Get();
  Vehicle* vehicle = seat ? seat->VehicleRoot.Get() : nullptr;
  if (!seat || !seat->IsDriver || !vehicle) return;  // a passenger or a body on foot does not steer
  vehicle->Drive(glm::vec2(std::clamp(steer, -1.0f, 1.0f), std::clamp(throttle, -1.0f, 1.0f)), brake);
}

void CharacterDriver::OutVehicle() {
  if (!Seated()) return;
  Command(&CharacterDriver::CmdOutVehicle);
}

void CharacterDriver::CmdOutVehicle() {
  // Mended: on foot there is no vehicle at the root of the body's hierarchy, and nothing happens.
  Vehicle* vehicle = transform().root().gameObject().GetComponent<Vehicle>();
  if (!vehicle) vehicle = CurrentVehicle.Get();
  if (!vehicle || vehicle->SeatOf(NetworkID()) == -1) return;
  vehicle->GetOutTheVehicle(*this);
  leftAtFrame_ = static_cast<uint64_t>(runtime().time().frameCount);
  RpcAll(&CharacterDriver::RpcOutVehicle);
}

void CharacterDriver::RpcOutVehicle() {
  Vehicle* vehicle = CurrentVehicle.Get();
  Seat* seat = DrivingSeat.Get();
  NoVehicle();
  if (vehicle) transform().SetPosition(ExitPoint(*vehicle, seat));
}

void CharacterDriver::SitIn(Vehicle& vehicle, Seat& seat) {
  eng::Transform& t = transform();
  if (t.parent() != &seat.transform()) t.SetParent(&seat.transform(), true);
  t.SetLocalPosition(glm::vec3(0.0f));
  if (auto* walker = gameObject().GetComponent<eng::CharacterController>(); walker && walker->enabled()) {
    walker->SetEnabled(false);
    walkerTaken_ = true;
  }
  CurrentVehicle = &vehicle;
  DrivingSeat = &seat;
}

void CharacterDriver::NoVehicle() {
  eng::Transform& t = transform();
  if (t.parent()) {
    t.SetParent(nullptr, true);
    // Stand upright again, facing where the car faced.
    const glm::vec3 euler = eng::math::ToEuler(t.rotation());
    t.SetRotation(eng::math::Euler(0.0f, euler.y, 0.0f));
  }
  // The walker comes back only when the seat took it, so a body hidden at death stays without one.
  if (walkerTaken_) {
    if (auto* walker = gameObject().GetComponent<eng::CharacterController>()) walker->SetEnabled(true);
    walkerTaken_ = false;
  }
  DrivingSeat = nullptr;
  CurrentVehicle = nullptr;
}

}  // namespace game
