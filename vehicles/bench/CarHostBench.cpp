// A host's frame with eight cars driven around a flat world (their seats, wheel model, strikes and
// dashboards), against the physics module doing the same cars' work bare: the same bodies on the
// same ray-cast wheels with the torque and steering set directly. Counter:
//   ratio   the host frame's time over the bare physics frame's
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "vehicles/tests/VehicleMatch.h"

namespace {

using namespace game;
using namespace game::testing;
using Clock = std::chrono::steady_clock;

constexpr int kCars = 8;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

glm::vec3 CarStart(int i) { return {static_cast<float>(i % 4) * 12.0f - 18.0f, 0.0f, static_cast<float>(i / 4) * 40.0f - 20.0f}; }

// The game's host: every car has a body at its wheel.
struct GameCars {
  VehicleMatch match{0};
  std::vector<Car*> cars;
  GameCars() {
    eng::Runtime& rt = match.host->rt;
    eng::Runtime::Scope scope(rt);
    for (int i = 0; i < kCars; ++i) {
      eng::GameObject* obj = rt.Instantiate(rt.templates().Find("world/Car"), CarStart(i), glm::quat(1, 0, 0, 0));
      match.host->net->Spawn(*obj);
      eng::GameObject* body = rt.Instantiate(rt.templates().Find(kFPSPlayerTemplate), CarStart(i), glm::quat(1, 0, 0, 0));
      match.host->net->Spawn(*body);
      auto* car = obj->GetComponent<Car>();
      car->GetInTheVehicle(*body->GetComponent<CharacterDriver>(), 0);
      cars.push_back(car);
    }
    match.Step(30);
  }
  void Frame() {
    {
      eng::Runtime::Scope scope(match.host->rt);
      for (Car* car : cars) car->Drive({0.3f, 1.0f}, false);
    }
    match.host->rt.Step(kFrame);
  }
};

// The same cars bare: a body, its shell and four wheels, driven by setting the wheels.
struct BareCars {
  eng::Runtime rt{CharacterDevice::Options("bare")};
  std::vector<eng::WheelCollider*> front, rear;
  BareCars() {
    eng::Runtime::Scope scope(rt);
    rt.AddModule<eng::PhysicsWorld>(rt);
    eng::GameObject* ground = rt.CreateObject("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<eng::BoxCollider>()->Size = {400, 1, 400};
    for (int i = 0; i < kCars; ++i) {
      eng::GameObject* car = rt.CreateObject("Car");
      car->transform().SetPosition(CarStart(i));
      car->AddComponent<eng::Rigidbody>()->Mass = 1200.0f;
      auto* shell = car->AddComponent<eng::BoxCollider>();
      shell->Size = {2, 1, 4};
      shell->Center = {0, 0.8f, 0};
      const glm::vec3 at[] = {{-0.95f, 0.55f, 1.3f}, {0.95f, 0.55f, 1.3f}, {-0.95f, 0.55f, -1.3f}, {0.95f, 0.55f, -1.3f}};
      for (int w = 0; w < 4; ++w) {
        eng::GameObject* wheel = rt.CreateObject("Wheel");
        wheel->transform().SetParent(&car->transform(), false);
        wheel->transform().SetLocalPosition(at[w]);
        auto* collider = wheel->AddComponent<eng::WheelCollider>();
        collider->Radius = 0.35f;
        (w < 2 ? front : rear).push_back(collider);
      }
    }
    for (int i = 0; i < 30; ++i) rt.Step(kFrame);
  }
  void Frame() {
    for (auto* w : front) w->SteerAngle = 9.0f;
    for (auto* w : rear) w->MotorTorque = 1000.0f;
    rt.Step(kFrame);
  }
};

void BM_CarHostFrame(benchmark::State& state) {
  GameCars game;
  BareCars bare;
  double ours = 0.0, base = 0.0;
  for (auto _ : state) {
    const auto a = Clock::now();
    game.Frame();
    const auto b = Clock::now();
    bare.Frame();
    const auto c = Clock::now();
    ours += Seconds(a, b);
    base += Seconds(b, c);
  }
  state.counters["ratio"] = base > 0.0 ? ours / base : 0.0;
  state.counters["host_frame_us"] = benchmark::Counter(ours * 1e6 / static_cast<double>(state.iterations()));
  state.counters["bare_frame_us"] = benchmark::Counter(base * 1e6 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_CarHostFrame)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
