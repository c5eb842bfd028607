#pragma once
// A host and any number of clients on the in-memory network in a flat world with two cars ("Car A"
// at (0, 0, 5) and "Car B" at (12, 0, 5), both facing +z, two seats each). Player bodies are the
// game's first-person body, which carries its seat in cars.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "characters/tests/CharacterMatch.h"
#include "engine/net/MemoryTransport.h"
#include "vehicles/Car.h"
#include "vehicles/CarControl.h"
#include "vehicles/CharacterDriver.h"
#include "vehicles/PlayerCarLink.h"
#include "vehicles/Seat.h"

namespace game::testing {

inline constexpr const char* kVehicleWorld = "vehicles_world";

class VehicleMatch {
  eng::net::MemoryNetwork network_;

 public:
  static constexpr int kPort = 7811;
  std::unique_ptr<CharacterDevice> host;
  std::vector<std::unique_ptr<CharacterDevice>> clients;

  explicit VehicleMatch(int clientCount = 1) {
    host = std::make_unique<CharacterDevice>(network_, "host-device");
    EXPECT_TRUE(host->net->StartHost("host", kPort, 6));
    EXPECT_TRUE(host->net->ServerChangeScene(kVehicleWorld));
    Step(3);
    for (int i = 0; i < clientCount; ++i) {
      clients.push_back(std::make_unique<CharacterDevice>(network_, "client-" + std::to_string(i + 1)));
      EXPECT_TRUE(clients.back()->net->StartClient("host", kPort));
      const size_t want = static_cast<size_t>(i + 2);
      EXPECT_TRUE(StepUntil([&] {
        return clients.back()->net->clientReady() && host->net->Connections().size() == want && clients.back()->Catalogue();
      }));
    }
  }

  std::vector<CharacterDevice*> Devices() {
    std::vector<CharacterDevice*> all{host.get()};
    for (auto& c : clients) all.push_back(c.get());
    return all;
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      host->rt.Step(kFrame);
      for (auto& c : clients) c->rt.Step(kFrame);
    }
  }
  bool StepUntil(const std::function<bool()>& done, int frames = 300) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }
  // Connection of client i (0-based) on the host.
  int Connection(int client) const { return host->net->Connections().at(static_cast<size_t>(client) + 1); }
  CharacterDevice& DeviceOf(int connection) {
    if (connection == 0) return *host;
    const std::vector<int> all = host->net->Connections();
    for (size_t i = 1; i < all.size(); ++i) {
      if (all[i] == connection) return *clients[i - 1];
    }
    return *host;
  }

  // A player body for `connection` (0: the host's own), returned as the host's copy.
  HumanCharacter& SpawnPlayer(int connection, const glm::vec3& position) {
    eng::Runtime::Scope scope(host->rt);
    eng::GameObject* body =
        host->rt.Instantiate(host->rt.templates().Find(kFPSPlayerTemplate), position, glm::quat(1, 0, 0, 0));
    auto* character = body->GetComponent<HumanCharacter>();
    character->UserID = DeviceOf(connection).manager->UserID;
    character->SetNetID(connection);
    EXPECT_TRUE(host->net->AddPlayerForConnection(connection, *body));
    Step(3);
    return *character;
  }

  Car& HostCar(const char* name = "Car A") { return *host->rt.Find(name)->GetComponent<Car>(); }
  template <class T>
  T* On(CharacterDevice& device, const eng::Component& hostCopy) {
    return &device == host.get() ? const_cast<T*>(dynamic_cast<const T*>(&hostCopy)) : device.Copy<T>(hostCopy);
  }
  static CharacterDriver& DriverOf(HumanCharacter& body) { return *body.gameObject().GetComponent<CharacterDriver>(); }
  // The body's own device aims its interaction ray at the car's centre, as F does.
  void AskForCar(HumanCharacter& hostBody, int connection, const Car& hostCar) {
    CharacterDevice& device = DeviceOf(connection);
    auto* mine = On<HumanCharacter>(device, hostBody);
    ASSERT_NE(mine, nullptr);
    eng::Runtime::Scope scope(device.rt);
    const glm::vec3 eye = mine->transform().position() + glm::vec3(0, 1.0f, 0);
    const glm::vec3 aim = hostCar.transform().position() + glm::vec3(0, 0.8f, 0) - eye;
    mine->Interactive(eye, glm::normalize(aim));
  }
};

}  // namespace game::testing
