// Driving on the stepped clock, the wheel model's guards, fuel, and what a car's speed does to what
// it hits.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "characters/HitMark.h"
#include "characters/ZombieDamage.h"
#include "economy/GoldWallet.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/MathUtil.h"
#include "vehicles/AntiRoll.h"
#include "vehicles/CarDamage.h"
#include "vehicles/FuelApplying.h"
#include "vehicles/tests/VehicleMatch.h"

namespace game::testing {
namespace {

// Starts each test with a client's player at the wheel of the host's car. The host's objects and
// the client's copies are kept apart, so a test can drive on one side and read the result on the
// other.
class Driving : public ::testing::Test {
 protected:
  VehicleMatch match{1};
  HumanCharacter* hostBody = nullptr;  // the client's body, the host's copy
  HumanCharacter* mine = nullptr;      // the same body on the client
  Car* car = nullptr;

  void SetUp() override {
    hostBody = &match.SpawnPlayer(match.Connection(0), {-2.3f, 0.0f, 5.0f});
    // The copy is null until the spawn has reached the client. The assignment inside the condition
    // keeps the pointer for the tests once it is there and marked as the client's own.
    ASSERT_TRUE(match.StepUntil([&] { return (mine = match.clients[0]->Copy<HumanCharacter>(*hostBody)) && mine->IsMine; }));
    car = &match.HostCar();
    match.Step(30);  // the cars settle on their wheels
    match.AskForCar(*hostBody, match.Connection(0), *car);
    // Waits for both sides: KeepSeats on the host sets hasDriver, while a parent on the client's
    // body shows that the client has seated it too.
    ASSERT_TRUE(match.StepUntil([&] { return car->hasDriver && mine->transform().parent() != nullptr; }));
  }
  // The client holds the keys for `seconds`.
  void Hold(glm::vec2 axis, bool brake, float seconds) {
    const int frames = static_cast<int>(seconds / kFrame);
    for (int i = 0; i < frames; ++i) {
      {
        // Input is given again before every step, since a driver whose input stops coming lets go
        // of the keys. The scope on the client's runtime ends before the match steps.
        eng::Runtime::Scope scope(match.clients[0]->rt);
        VehicleMatch::DriverOf(*mine).Drive(axis, brake);
      }
      match.Step();
    }
  }
  // Found by object name, so it matches the car from HostCar() only as long as that car is called
  // "Car A".
  Car& ClientCar() { return *match.clients[0]->rt.Find("Car A")->GetComponent<Car>(); }
};

// Full throttle given on the client has to show first in the host's position, speed and engine
// pitch, and then in the client's copy within a small tolerance.
TEST_F(Driving, TheDriversInputMovesTheCarOnTheHostAndItsCopyFollows) {
  const glm::vec3 start = car->transform().position();
  const float pitchAtRest = car->car->audiopitch.Get();
  Hold({0.0f, 1.0f}, false, 3.0f);
  const glm::vec3 moved = car->transform().position() - start;
  EXPECT_GT(moved.z, 5.0f) << "forward is +z";
  EXPECT_LT(std::fabs(moved.x), 1.0f);
  EXPECT_GT(car->car->Speed, 15.0f);
  EXPECT_GT(car->car->audiopitch.Get(), pitchAtRest) << "the engine sounds higher with speed";
  // A client halves its distance to the synchronised pose each frame, so five frames cut a
  // standing gap to 1/32; the tolerance covers what the moving car adds meanwhile.
  match.Step(5);
  EXPECT_LT(glm::length(ClientCar().transform().position() - car->transform().position()), 1.0f);
  EXPECT_NEAR(ClientCar().car->audiopitch.Get(), car->car->audiopitch.Get(), 0.2f);
  // The body rides along on its seat, on both machines.
  EXPECT_LT(glm::length(mine->transform().position() - car->SeatAt(0)->transform().position()), 1.0f);
  // PlayerCarLink::Update fills this entry on the device whose own player drives, so it is read
  // from the client's runtime. The speed there is smoothed from how far the copy moved, not taken
  // from the rigidbody.
  PlayerVehicle* active = ActivePlayerVehicle(match.clients[0]->rt).Get();
  ASSERT_NE(active, nullptr);
  EXPECT_GT(active->CurrentSpeed(), 3.0f) << "the client reads the speed it sees";
  EXPECT_EQ(active->DriverNetID(), hostBody->NetID.Get());

  // Steering turns it; the brake stops it.
  const float headingBefore = eng::math::ToEuler(car->transform().rotation()).y;
  Hold({1.0f, 1.0f}, false, 1.5f);
  const float headingAfter = eng::math::ToEuler(car->transform().rotation()).y;
  EXPECT_GT(std::fabs(headingAfter - headingBefore), 10.0f);
  Hold({0.0f, 0.0f}, true, 4.0f);
  EXPECT_LT(car->car->Speed, 3.0f);
}

// Checks three refusals by the same measure, less than half a metre of travel: no fuel, control
// switched off, and a body outside the driver's seat. The passenger case comes last because it
// gives the driver's body a seat in the other car.
TEST_F(Driving, APassengerOrAWreckOrAnEmptyTankDoesNotDrive) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
  };
  Car& other = match.HostCar("Car B");
  const std::vector<Case> cases{
      {"an empty tank", [&] { car->car->Fuel = 0.0f; }},
      {"a wrecked car", [&] { car->gameObject().GetComponent<PlayerCarLink>()->SetCanControl(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      eng::Runtime::Scope scope(match.host->rt);
      c.prepare();
    }
    // Taken anew for each case, so that only movement during this hold counts.
    const glm::vec3 start = car->transform().position();
    Hold({0.0f, 1.0f}, false, 2.0f);
    EXPECT_LT(glm::length(car->transform().position() - start), 0.5f);
    eng::Runtime::Scope scope(match.host->rt);
    // Both settings are restored whichever one the case changed, so the next case fails to drive
    // for its own reason alone.
    car->car->Fuel = 100.0f;
    car->gameObject().GetComponent<PlayerCarLink>()->SetCanControl(true);
  }
  // A passenger's input is ignored: the second seat of the other car.
  {
    eng::Runtime::Scope scope(match.host->rt);
    other.GetInTheVehicle(VehicleMatch::DriverOf(*hostBody), 1);
  }
  const glm::vec3 start = other.transform().position();
  {
    eng::Runtime::Scope scope(match.host->rt);
    auto& driver = VehicleMatch::DriverOf(*hostBody);
    for (int i = 0; i < 100; ++i) {
      // Called straight on the host's copy, so a check in the client's Drive cannot be what stops
      // the car: the host itself has to refuse the input.
      driver.CmdDrive(0.0f, 1.0f, false);
      match.Step();
    }
  }
  EXPECT_LT(glm::length(other.transform().position() - start), 0.5f);
  EXPECT_FALSE(other.incontrol);
}

TEST_F(Driving, FuelBurnsWithTheThrottleAndACanFillsTheNearestCar) {
  const float full = car->car->Fuel.Get();
  Hold({0.0f, 1.0f}, false, 2.0f);
  const float after = car->car->Fuel.Get();
  EXPECT_LT(after, full);
  // Two seconds of throttle should burn twice FuelPerSecond; the margin allows for the hold being
  // cut to whole frames.
  EXPECT_NEAR(after, full - 2.0f * car->car->FuelPerSecond, 0.2f);
  // No input is sent for these frames while the body keeps its seat, so the seat check in
  // Vehicle::Update cannot be what clears incontrol.
  match.Step(60);
  EXPECT_FALSE(car->incontrol) << "a driver whose input stops coming lets go of the keys";
  EXPECT_NEAR(ClientCar().car->Fuel.Get(), car->car->Fuel.Get(), 0.01f) << "the tank shows on the client";
  {
    eng::Runtime::Scope scope(match.host->rt);
    car->car->Fuel = 10.0f;
    // One can right by the car, one far from every car.
    auto* near = match.host->rt.CreateObject("Fuel")->AddComponent<FuelApplying>();
    // Start reads the position and FuelPlus, so both have to be set before the step that runs it.
    near->transform().SetPosition(car->transform().position() + glm::vec3(0.5f, 0, 0));
    near->FuelPlus = 30.0f;
    auto* far = match.host->rt.CreateObject("Far fuel")->AddComponent<FuelApplying>();
    far->transform().SetPosition({100, 0, 100});
  }
  match.Step(2);
  // The 10 left in the tank plus the can's 30 make 40. Car B has to stay at 100, because a can
  // sends its fuel to one car only.
  EXPECT_NEAR(car->car->Fuel.Get(), 40.0f, 0.5f);
  EXPECT_NEAR(match.HostCar("Car B").car->Fuel.Get(), 100.0f, 0.01f);
  EXPECT_EQ(match.host->rt.Find("Fuel"), nullptr) << "the effect is gone";
  // Start destroys the can's object even when no car was in reach.
  EXPECT_EQ(match.host->rt.Find("Far fuel"), nullptr);
}

// A client drives into an enemy: the host decides the strike (the enemy is hurt there, the kill is
// the driver's) and the gold goes to the driver's own device, not to the host's.
TEST_F(Driving, AStrikeFromAClientsCarIsDecidedOnTheHostAndPaysTheDriver) {
  HumanCharacter* enemy = nullptr;
  {
    eng::Runtime::Scope scope(match.host->rt);
    eng::GameObject* obj =
        match.host->rt.Instantiate(match.host->rt.templates().Find(kPlayerTemplate), {0, 0, 19}, glm::quat(1, 0, 0, 0));
    // The player template is turned into an enemy by hand, and before Spawn, so the object is
    // complete when it goes onto the network.
    obj->tag = "Enemy";
    enemy = obj->GetComponent<HumanCharacter>();
    enemy->Inimigo = true;
    obj->AddComponent<HitMark>()->DamageManage = enemy;
    match.host->net->Spawn(*obj);
  }
  match.Step(3);
  // Read before the strike, so the later comparison shows that the host gained nothing, whatever
  // it held to begin with.
  const int hostGold = ReadGold(match.host->rt.store());
  auto* hostStrikes = car->gameObject().GetComponentsInChildren<ZombieDamage>().front();
  auto* clientStrikes = ClientCar().gameObject().GetComponentsInChildren<ZombieDamage>().front();
  const int lifeBefore = hostStrikes->CarLife.Get();
  // Drives one short hold at a time and stops once the enemy has no HP; the limit of 200 makes a
  // miss fail the checks below instead of looping for ever.
  for (int i = 0; i < 200 && enemy->HP.Get() > 0; ++i) Hold({0.0f, 1.0f}, false, kFrame);
  EXPECT_EQ(enemy->HP.Get(), 0) << "the host's enemy took the hit";
  EXPECT_EQ(enemy->LastHitByID.Get(), hostBody->NetID.Get()) << "the kill is the driver's";
  // The payment and the car's wear still have to travel from the host to the client, so the client
  // is read a few frames after the kill.
  match.Step(5);
  EXPECT_EQ(ReadGold(match.clients[0]->rt.store()), 1) << "the driver's device earns";
  EXPECT_EQ(ReadGold(match.host->rt.store()), hostGold) << "the host earns nothing for another's strike";
  EXPECT_LT(hostStrikes->CarLife.Get(), lifeBefore);
  EXPECT_EQ(clientStrikes->CarLife.Get(), hostStrikes->CarLife.Get()) << "the driver sees the car's wear";
}

// The car's health is the host's and every machine reads it: a client drives into an enemy with
// another client beside it, and the driver, the passenger and the host all see the same wear, then
// the same full health after the host repairs the car.
TEST(CarHealth, TheDriverThePassengerAndTheHostReadTheSameValue) {
  VehicleMatch match{2};
  HumanCharacter& driverBody = match.SpawnPlayer(match.Connection(0), {-2.3f, 0.0f, 5.0f});
  HumanCharacter& passengerBody = match.SpawnPlayer(match.Connection(1), {-2.3f, 0.0f, 5.8f});
  HumanCharacter* driver = nullptr;
  HumanCharacter* passenger = nullptr;
  ASSERT_TRUE(match.StepUntil([&] {
    driver = match.clients[0]->Copy<HumanCharacter>(driverBody);
    passenger = match.clients[1]->Copy<HumanCharacter>(passengerBody);
    return driver && driver->IsMine && passenger && passenger->IsMine;
  }));
  Car& car = match.HostCar();
  match.Step(30);
  match.AskForCar(driverBody, match.Connection(0), car);
  // The first body has to hold its seat before the second asks, because the test expects the
  // passenger in seat 1.
  ASSERT_TRUE(match.StepUntil([&] { return car.hasDriver; }));
  match.AskForCar(passengerBody, match.Connection(1), car);
  const int passengerId = static_cast<int>(passengerBody.gameObject().GetComponent<eng::net::NetworkIdentity>()->netId());
  ASSERT_TRUE(match.StepUntil([&] { return car.SeatOf(passengerId) == 1; })) << "the second client rides along";
  {
    eng::Runtime::Scope scope(match.host->rt);
    eng::GameObject* obj =
        match.host->rt.Instantiate(match.host->rt.templates().Find(kPlayerTemplate), {0, 0, 19}, glm::quat(1, 0, 0, 0));
    obj->tag = "Enemy";
    auto* enemy = obj->GetComponent<HumanCharacter>();
    enemy->Inimigo = true;
    obj->AddComponent<HitMark>()->DamageManage = enemy;
    match.host->net->Spawn(*obj);
  }
  match.Step(3);
  // Gives -1 when a device has no copy of the car, so a missing copy shows up as a failed
  // comparison instead of a null dereference.
  auto lifeOn = [&](CharacterDevice& device) {
    eng::GameObject* copy = device.rt.Find("Car A");
    return copy ? copy->GetComponentsInChildren<ZombieDamage>().front()->CarLife.Get() : -1;
  };
  auto* hostStrikes = car.gameObject().GetComponentsInChildren<ZombieDamage>().front();
  const int full = hostStrikes->CarLife.Get();
  for (CharacterDevice* device : match.Devices()) EXPECT_EQ(lifeOn(*device), full) << device->rt.options().deviceName;
  // Stops at the first loss of health on the host, not at the enemy's death, so the comparison is
  // made while the car is worn.
  for (int i = 0; i < 200 && hostStrikes->CarLife.Get() == full; ++i) {
    {
      eng::Runtime::Scope scope(match.clients[0]->rt);
      VehicleMatch::DriverOf(*driver).Drive({0.0f, 1.0f}, false);
    }
    match.Step();
  }
  // Without this check the comparisons below could pass with every device still at full health and
  // no strike made.
  ASSERT_LT(hostStrikes->CarLife.Get(), full) << "the strike wore the car on the host";
  match.Step(5);
  EXPECT_EQ(lifeOn(*match.clients[0]), hostStrikes->CarLife.Get()) << "the driver";
  EXPECT_EQ(lifeOn(*match.clients[1]), hostStrikes->CarLife.Get()) << "the passenger";

  {
    eng::Runtime::Scope scope(match.host->rt);
    hostStrikes->CarLife = hostStrikes->VidaMax;  // what the shopkeeper's repair does on the host
  }
  match.Step(5);
  for (CharacterDevice* device : match.Devices()) EXPECT_EQ(lifeOn(*device), hostStrikes->VidaMax) << "repaired everywhere";
}

// Damage in the table is speed times clash, cut to a whole number and held at 255: 3.5 by 5 is
// 17.5 and gives 17, 51 by 5 is exactly 255, and 60 by 5 would be 300. The sound depends on speed
// alone: 3.0 is silent and 3.5 is heard, and 20 m/s with a clash of 0 sounds without hurting.
TEST(CarCollisions, DamageFollowsSpeedAndIsHeldAt255) {
  struct Case {
    float speed;
    uint8_t clash;
    uint8_t damage;
    bool sound;
  } cases[] = {
      {10.0f, 5, 50, true}, {2.0f, 5, 10, false}, {3.0f, 5, 15, false}, {3.5f, 5, 17, true},
      {51.0f, 5, 255, true},  // 255, not the 0 that wrapping would leave
      {60.0f, 5, 255, true},  {0.0f, 5, 0, false}, {20.0f, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.speed) + " m/s, clash " + std::to_string(c.clash));
    EXPECT_EQ(CarDamage::DamageAt(c.speed, c.clash), c.damage);
    CarDamage probe;
    EXPECT_EQ(probe.Clashes(c.speed), c.sound);
  }
}

// The car in the world runs into something that can be hurt: the host hurts it by the car's speed,
// with the sound only above the threshold.
TEST(CarCollisions, TheHostHurtsWhatTheCarRunsIntoByItsSpeed) {
  // Both rows fit a clash of 5: 10 m/s hurts by 50 with one sound, 2 m/s by 10 with none.
  struct Case {
    float speed;
    int hurt;
    int sounds;
  } cases[] = {{10.0f, 50, 1}, {2.0f, 10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    // A new match for each case keeps the lost health and recorded sounds of one speed out of the
    // next.
    CharacterMatch match(false, kVehicleWorld);
    HumanCharacter& target = match.SpawnAI({0, 0, 9});
    const uint8_t before = target.HP.Get();
    eng::Runtime::Scope scope(match.host->rt);
    eng::GameObject* carObject = match.host->rt.Find("Car A");
    auto* damage = carObject->GetComponentsInChildren<CarDamage>().front();
    carObject->GetComponent<eng::Rigidbody>()->SetVelocity({0, 0, c.speed});
    // Drops the sounds recorded so far, so the count below covers this contact only.
    match.host->audio->ClearPlays();
    // Called directly with the target's collider while the velocity is the one just set, so the
    // result does not depend on the car actually reaching the target.
    damage->OnTriggerEnter(*target.gameObject().GetComponent<eng::Collider>());
    match.Step(2);
    EXPECT_EQ(before - target.HP.Get(), c.hurt);
    EXPECT_EQ(match.host->audio->CountPlays(damage->ClashSound.path), c.sounds);
  }
}

// A gear ratio is used as a divisor, so Ratio has to give 1 in place of a missing or zero entry.
// The test also holds CurrentGear to the range of the list and runs a step without gears or
// wheels.
TEST(CarGuards, AnEmptyOrZeroGearRatioAndAZeroSuspensionAreSafe) {
  eng::Runtime rt{CharacterDevice::Options("guards")};
  eng::Runtime::Scope scope(rt);
  rt.AddModule<eng::PhysicsWorld>(rt);
  auto* control = rt.CreateObject("Car")->AddComponent<CarControl>();
  struct Case {
    const char* what;
    std::vector<float> ratios;
    float ratio0;
  } cases[] = {{"no gears", {}, 1.0f}, {"a zero gear", {0.0f, 2.0f}, 1.0f}, {"a normal gear", {2.5f}, 2.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    control->GearRatio = c.ratios;
    control->CurrentGear = 0;
    EXPECT_EQ(control->Ratio(0), c.ratio0);
    EXPECT_TRUE(std::isfinite(control->EngineTorque / control->Ratio(0)));
    control->EngineRPM = 5000.0f;
    control->ShiftGears(100.0f);
    EXPECT_GE(control->CurrentGear, 0);
    // An empty list makes size minus one -1, so the bound is raised to 0, the index the gear rests
    // at without any gears.
    EXPECT_LE(control->CurrentGear, std::max(0, static_cast<int>(c.ratios.size()) - 1));
  }
  // Host step with no gears and no wheels: nothing that is not a number.
  control->GearRatio.clear();
  control->StartEngine(true);
  control->Controller({1.0f, 1.0f}, false);
  rt.Step(kFrame);
  EXPECT_TRUE(std::isfinite(control->audiopitch.Get()));
  EXPECT_TRUE(std::isfinite(control->EngineRPM));

  auto* wheel = rt.CreateObject("Wheel")->AddComponent<eng::WheelCollider>();
  // Travel is a share of the suspension's length; with a length of zero it has to come out as 1,
  // not as a division by zero.
  wheel->SuspensionDistance = 0.0f;
  EXPECT_EQ(AntiRoll::Travel(*wheel), 1.0f);
}

// EngineRPM sets the direction of the shift, and the argument times each ratio picks the gear:
// 1200 by 3, 2 and 1 gives 3600, 2400 and 1200. The expected gears rest on CarControl's default
// engine speed limits, which the test leaves alone.
TEST(CarGuards, GearsShiftByEngineSpeed) {
  CarControl control;
  control.GearRatio = {3.0f, 2.0f, 1.0f};
  // Up: the lowest gear below the maximum engine speed.
  control.CurrentGear = 0;
  control.EngineRPM = 3000.0f;
  control.ShiftGears(1200.0f);  // 3600, 2400, 1200: gear 1
  EXPECT_EQ(control.CurrentGear, 1);
  // Down: the highest gear above the minimum engine speed.
  control.CurrentGear = 2;
  control.EngineRPM = 900.0f;
  control.ShiftGears(400.0f);  // 1200, 800, 400: gear 0
  EXPECT_EQ(control.CurrentGear, 0);
  // No gear qualifies: it stays.
  control.CurrentGear = 1;
  // This engine speed calls for a lower gear, but even the 300 that gear 0 would give is too slow,
  // so the index must not move.
  control.EngineRPM = 500.0f;
  control.ShiftGears(100.0f);  // 300, 200, 100
  EXPECT_EQ(control.CurrentGear, 1);
}

}  // namespace
}  // namespace game::testing
