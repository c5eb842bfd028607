/*
 * Keeps a vehicle's seats, driver state and pose in step between the host and its clients. The
 * PassengerID of each seat is what counts: on the host GenSeatsData writes the ids into SeatsData,
 * and OnSeatDataChanged parses such a text back into ids. In Update, KeepSeats first seats or
 * releases bodies to match the ids, so an id the host drops there is already gone from the text it
 * builds next. The pose follows after that through positionSync and rotationSync.
 */
#include "vehicles/Vehicle.h"

#include <string>
#include <vector>

#include "characters/AIAuthority.h"
#include "characters/CharacterSystem.h"
#include "core/Quarnel.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkSystem.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "items/PlayerHUDCanvas.h"
#include "vehicles/CharacterDriver.h"
#include "vehicles/Seat.h"

namespace game {

namespace {

// The one number at the start of a field ("7", "-1"); false when there is none.
bool ParseSeatField(const std::string& field, int& out) {
  // The longest 32-bit value, "-2147483648", has 11 characters, so the sum below cannot overflow a
  // long long before the range check.
  if (field.empty() || field.size() > 11) return false;
  size_t i = field[0] == '-' ? 1 : 0;
  if (i == field.size()) return false;
  long long value = 0;
  for (; i < field.size(); ++i) {
    if (field[i] < '0' || field[i] > '9') return false;
    value = value * 10 + (field[i] - '0');
  }
  if (field[0] == '-') value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return false;
  out = static_cast<int>(value);
  return true;
}

}  // namespace

bool Vehicle::OnHostHere() const { return DecidesAI(*this); }

void Vehicle::Awake() {
  if (Seats.empty()) {
    for (Seat* seat : gameObject().GetComponentsInChildren<Seat>(true)) Seats.emplace_back(seat);
  }
  for (auto& seat : Seats) {
    if (seat && !seat->VehicleRoot) seat->VehicleRoot = this;
  }
  // Seeds the synchronised pose with the placed one; with the defaults, FollowPose would pull a
  // client's car toward the origin until a pose arrived.
  positionSync.SetRaw(transform().position());
  rotationSync.SetRaw(transform().rotation());
}

void Vehicle::OnStartServer() { VehicleID = std::to_string(netId()); }

void Vehicle::Pickup(eng::Ref<eng::GameObject> character) {
  if (!OnHostHere() || !character) return;
  character->SendMessage("PickupCarCallback", eng::Ref<eng::GameObject>(&gameObject()));
}

void Vehicle::GetInfo() {
  if (PlayerHUDCanvas* hud = Quarnel(runtime()).Hud.Get()) hud->ShowInfo("Get in\n" + VehicleName, transform().position());
}

Seat* Vehicle::SeatAt(int index) const {
  if (index < 0 || index >= static_cast<int>(Seats.size())) return nullptr;
  return Seats[static_cast<size_t>(index)].Get();
}

void Vehicle::GetInTheVehicle(CharacterDriver& driver, int seatID) {
  Seat* seat = SeatAt(seatID);
  if (!seat) return;
  driver.CurrentVehicle = this;
  seat->PassengerID = driver.NetworkID();
  seat->passenger = &driver;
}

void Vehicle::GetOutTheVehicle(CharacterDriver& driver) {
  const int id = driver.NetworkID();
  runtime().log().Info("Get out this car " + std::to_string(id));
  // Only the id is cleared here; KeepSeats releases the body when it next meets the -1. A body
  // without a seat gives index -1, for which SeatAt returns null.
  if (Seat* seat = SeatAt(SeatOf(id))) seat->PassengerID = -1;
}

int Vehicle::FindOpenSeatID() const {
  for (size_t i = 0; i < Seats.size(); ++i) {
    if (Seats[i] && Seats[i]->PassengerID == -1) return static_cast<int>(i);
  }
  return -1;
}

int Vehicle::SeatOf(int passengerID) const {
  // -1 marks an empty seat, so without this check a search for it would return the first free one.
  if (passengerID == -1) return -1;
  for (size_t i = 0; i < Seats.size(); ++i) {
    if (Seats[i] && Seats[i]->PassengerID == passengerID) return static_cast<int>(i);
  }
  return -1;
}

CharacterDriver* Vehicle::Driver() const {
  for (const auto& seat : Seats) {
    if (seat && seat->IsDriver && seat->PassengerID != -1 && seat->passenger) return seat->passenger.Get();
  }
  return nullptr;
}

void Vehicle::GenSeatsData() {
  std::string text;
  // A missing seat still writes -1, which keeps field positions equal to seat indexes.
  for (const auto& seat : Seats) text += std::to_string(seat ? seat->PassengerID : -1) + ",";
  if (text != SeatsData.Get()) SeatsData = text;
}

void Vehicle::OnSeatDataChanged(std::string seatsdata) {
  // The layer stores the text after this hook: storing it here would keep the host from sending it.
  std::vector<std::string> fields;
  size_t from = 0;
  // "7,-1," yields "7" and "-1": after the last comma from equals the size, so the empty tail is
  // not added as a field.
  while (from <= seatsdata.size()) {
    const size_t at = seatsdata.find(',', from);
    if (at == std::string::npos) {
      if (from < seatsdata.size()) fields.push_back(seatsdata.substr(from));
      break;
    }
    fields.push_back(seatsdata.substr(from, at - from));
    from = at + 1;
  }
  if (fields.size() < Seats.size()) return;  // a text that does not cover every seat is ignored
  // Parsed into a separate list first, so one bad field leaves every seat as it was instead of
  // half updated.
  std::vector<int> ids(Seats.size(), -1);
  for (size_t i = 0; i < Seats.size(); ++i) {
    if (!ParseSeatField(fields[i], ids[i])) {
      runtime().log().Warning("Vehicle \"" + gameObject().name + "\": seat text \"" + seatsdata + "\" is not numbers; ignored");
      return;
    }
  }
  for (size_t i = 0; i < Seats.size(); ++i) {
    if (Seats[i]) Seats[i]->PassengerID = ids[i];
  }
}

void Vehicle::KeepSeats() {
  hasDriver = false;
  auto* net = runtime().GetModule<eng::net::NetworkSystem>();
  const bool host = OnHostHere();
  for (auto& ref : Seats) {
    Seat* seat = ref.Get();
    if (!seat) continue;
    if (seat->PassengerID == -1) {
      seat->CleanSeat();
      continue;
    }
    eng::GameObject* body = net && seat->PassengerID > 0 ? net->FindLocalObject(static_cast<uint32_t>(seat->PassengerID)) : nullptr;
    CharacterDriver* driver = body ? body->GetComponent<CharacterDriver>() : nullptr;
    if (!driver) {
      // Mended: the host lets go of a seat whose body is gone; a client waits for the host's word.
      if (host) {
        seat->PassengerID = -1;
        seat->CleanSeat();
      }
      continue;
    }
    if (!driver->Alive()) {
      seat->PassengerID = -1;
      seat->CleanSeat();
      continue;
    }
    driver->SitIn(*this, *seat);
    seat->passenger = driver;
    seat->Active = true;
    if (seat->IsDriver) hasDriver = true;
  }
}

void Vehicle::FollowPose() {
  eng::Transform& t = transform();
  if (OnHostHere()) {
    positionSync = t.position();
    rotationSync = t.rotation();
  }
  // On the host the target was just taken from this transform, so the blend changes nothing. A
  // client halves the gap each frame: 8 m, then 4, then 2.
  t.SetPosition(glm::mix(t.position(), positionSync.Get(), 0.5f));
  t.SetRotation(glm::normalize(glm::slerp(t.rotation(), rotationSync.Get(), 0.5f)));
}

void Vehicle::Update() {
  KeepSeats();
  if (OnHostHere()) GenSeatsData();
  FollowPose();
  bool driverSeated = false;
  for (const auto& seat : Seats) {
    // Judged by the seat's id, not by hasDriver: a driver whose body this machine has not found
    // yet still counts as seated.
    if (seat && seat->IsDriver && seat->PassengerID != -1) driverSeated = true;
  }
  if (!driverSeated) incontrol = false;
  DamageManager::Update();
}

void Vehicle::CleanAllSeats() {
  for (auto& seat : Seats) {
    if (seat) seat->CleanSeat();
  }
}

void Vehicle::OnDestroyed() { CleanAllSeats(); }

void Vehicle::SetEnable(bool enable) {
  if (!enable) {
    if (OnHostHere()) {
      // The ids go before the bodies are released; otherwise the next KeepSeats would find them
      // and seat the bodies again.
      for (auto& seat : Seats) {
        if (seat) seat->PassengerID = -1;
      }
      GenSeatsData();
    }
    CleanAllSeats();
  }
  DamageManager::SetEnable(enable);
}

}  // namespace game
