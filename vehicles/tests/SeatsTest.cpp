// Seats: who the host seats, how every machine mirrors it, and what it refuses.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Quarnel.h"
#include "engine/physics/PrimitiveColliders.h"
#include "items/PlayerHUDCanvas.h"
#include "vehicles/Teleport.h"
#include "vehicles/tests/VehicleMatch.h"

namespace game::testing {
namespace {

// Runs a host and two clients on the in-memory network and checks that the host alone decides who
// sits in a car, and that every copy of the car ends up with the same seat text. The fixture puts
// three bodies beside Car A. Tests then ask for seats through the interaction ray, or call the
// driver or send its command directly, and step all devices until the result shows. Negative
// checks step a few extra frames first, so a wrong change has time to appear. The last tests need
// no network: each builds a single runtime and calls the handler itself.
uint64_t Refused(eng::net::NetworkSystem& net) { return net.counters().refusedRequests; }

// The id is made signed because seat texts use -1 for an empty seat. The component's object must
// carry a NetworkIdentity; the result is not checked for null.
int IdOf(const eng::Component& c) {
  return static_cast<int>(c.gameObject().GetComponent<eng::net::NetworkIdentity>()->netId());
}

// Keeps bodies and connections in step: bodies[i] is owned by connections[i], and index 0 is the
// host. The pointers are host copies, so a check on a client first has to look up that device's
// own copy through match.On or Copy.
class Seats : public ::testing::Test {
 protected:
  VehicleMatch match{2};
  std::vector<HumanCharacter*> bodies;  // host copies: the host's player, client 1's, client 2's
  std::vector<int> connections;

  void SetUp() override {
    connections = {0, match.Connection(0), match.Connection(1)};
    // Car A stands at (0, 0, 5), so with x = -2.3 the bodies are 2.3 to 2.5 m from its centre,
    // while Car B at x = 12 is more than 14 m away. Tests that need Car B within reach move it
    // first.
    const float z[] = {4.2f, 5.0f, 5.8f};
    for (size_t i = 0; i < connections.size(); ++i) {
      bodies.push_back(&match.SpawnPlayer(connections[i], {-2.3f, 0.0f, z[i]}));
    }
    // Waits until each body has arrived on its owner's device and is marked as its own there,
    // since AskForCar acts on that copy and asserts that it exists.
    ASSERT_TRUE(match.StepUntil([&] {
      for (size_t i = 0; i < bodies.size(); ++i) {
        auto* mine = match.On<HumanCharacter>(match.DeviceOf(connections[i]), *bodies[i]);
        if (!mine || !mine->IsMine) return false;
      }
      return true;
    }));
  }
  // The seat text of a car on every device.
  std::vector<std::string> SeatTexts(const char* car = "Car A") {
    std::vector<std::string> out;
    // Host first, then the clients in order. The car has to exist on every device, because the
    // lookup is dereferenced unchecked.
    for (CharacterDevice* d : match.Devices()) out.push_back(d->rt.Find(car)->GetComponent<Car>()->SeatsData.Get());
    return out;
  }
  // Builds the form the host writes, with a comma after every seat: TextFor(7, -1) gives "7,-1,",
  // a driver with network id 7 and an empty second seat.
  std::string TextFor(int first, int second) { return std::to_string(first) + "," + std::to_string(second) + ","; }
};

TEST_F(Seats, TwoPlayersAskingForATwoSeatCarGetBothSeatsAndAThirdStaysOutside) {
  Car& car = match.HostCar();
  // All three ask before the next Step. The expected text also fixes the order: the host's body
  // takes the first seat, client 1's the second, and client 2's finds the car full.
  for (size_t i = 0; i < bodies.size(); ++i) match.AskForCar(*bodies[i], connections[i], car);  // one frame
  const std::string expected = TextFor(IdOf(*bodies[0]), IdOf(*bodies[1]));
  ASSERT_TRUE(match.StepUntil([&] {
    for (const std::string& t : SeatTexts()) {
      if (t != expected) return false;
    }
    return true;
  }));
  // StepUntil stops at the first frame where the texts agree, so these frames give the third
  // request time to do damage if it could.
  match.Step(5);
  EXPECT_EQ(SeatTexts(), std::vector<std::string>(3, expected)) << "no later request changed it";
  // On every machine the two bodies sit on their seats and the third stands where it was.
  for (CharacterDevice* d : match.Devices()) {
    SCOPED_TRACE(d->rt.options().deviceName);
    Car* copy = d->rt.Find("Car A")->GetComponent<Car>();
    for (int i = 0; i < 2; ++i) {
      auto* body = match.On<HumanCharacter>(*d, *bodies[static_cast<size_t>(i)]);
      ASSERT_NE(body, nullptr);
      // Each runtime has its own objects, so the parent is compared with the seat of the car copy
      // on the same device, not with the host's.
      EXPECT_EQ(body->transform().parent(), &copy->SeatAt(i)->transform());
      EXPECT_EQ(body->gameObject().GetComponent<CharacterDriver>()->CurrentVehicle.Get(), copy);
    }
    auto* third = match.On<HumanCharacter>(*d, *bodies[2]);
    EXPECT_EQ(third->transform().parent(), nullptr);
    EXPECT_FALSE(third->gameObject().GetComponent<CharacterDriver>()->Seated());
    EXPECT_TRUE(copy->hasDriver);
  }
  // The host's own player sits at the wheel: its device's active vehicle is this car.
  PlayerVehicle* active = ActivePlayerVehicle(match.host->rt).Get();
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(&active->VehicleObject(), &car.gameObject());
  EXPECT_EQ(active->DriverNetID(), 0);
  EXPECT_EQ(ActivePlayerVehicle(match.clients[0]->rt).Get(), nullptr) << "a passenger drives nothing";
}

TEST_F(Seats, ASeatedBodyGetsNoSecondSeatInAnotherCar) {
  Car& a = match.HostCar("Car A");
  Car& b = match.HostCar("Car B");
  match.AskForCar(*bodies[0], 0, a);
  ASSERT_TRUE(match.StepUntil([&] { return a.SeatsData.Get() == TextFor(IdOf(*bodies[0]), -1); }));
  // The host's own body asks through the car's call, as its interaction ray does: no second seat.
  {
    // Calls on a device's copy run inside that device's Runtime::Scope; the braces end it before
    // the match steps on.
    eng::Runtime::Scope scope(match.host->rt);
    VehicleMatch::DriverOf(*bodies[0]).PickupCarCallback(eng::Ref<eng::GameObject>(&b.gameObject()));
  }
  // A client's copy hearing the car's call asks nothing of anyone: the call is the host's.
  const uint64_t refusedBefore = Refused(*match.host->net);
  {
    eng::Runtime::Scope scope(match.clients[0]->rt);
    auto* copy = match.clients[0]->Copy<HumanCharacter>(*bodies[1]);
    Car* carB = match.clients[0]->rt.Find("Car B")->GetComponent<Car>();
    VehicleMatch::DriverOf(*copy).PickupCarCallback(eng::Ref<eng::GameObject>(&carB->gameObject()));
  }
  // Gives a request sent by mistake the frames to reach the host; without them the checks below
  // would pass before it arrived.
  match.Step(3);
  EXPECT_EQ(Refused(*match.host->net), refusedBefore) << "no request reached the host";
  EXPECT_EQ(b.SeatsData.Get(), TextFor(-1, -1));
  EXPECT_EQ(a.SeatsData.Get(), TextFor(IdOf(*bodies[0]), -1));
  EXPECT_EQ(bodies[0]->transform().parent(), &a.SeatAt(0)->transform());
}

TEST_F(Seats, GettingOutOnFootDoesNothingAndGettingOutOfACarStandsBesideIt) {
  Car& car = match.HostCar();
  match.AskForCar(*bodies[1], connections[1], car);
  ASSERT_TRUE(match.StepUntil([&] { return car.SeatsData.Get() == TextFor(IdOf(*bodies[1]), -1); }));
  // Client 2 stands on foot and sends the leaving command anyway.
  auto* onFoot = match.clients[1]->Copy<HumanCharacter>(*bodies[2]);
  // Cleared so that both log checks in this test see only messages written from here on.
  match.host->rt.log().Clear();
  {
    eng::Runtime::Scope scope(match.clients[1]->rt);
    onFoot->gameObject().GetComponent<CharacterDriver>()->Command(&CharacterDriver::CmdOutVehicle);
  }
  match.Step(5);
  EXPECT_FALSE(match.host->rt.log().Contains("Get out this car"));
  EXPECT_EQ(car.SeatsData.Get(), TextFor(IdOf(*bodies[1]), -1)) << "the driver stays";
  const glm::vec3 standing = bodies[2]->transform().position();
  EXPECT_NEAR(standing.x, -2.3f, 0.2f);

  // The driver gets out: off the seat everywhere, walking again, beside the car.
  auto* mine = match.clients[0]->Copy<HumanCharacter>(*bodies[1]);
  {
    eng::Runtime::Scope scope(match.clients[0]->rt);
    mine->gameObject().GetComponent<CharacterDriver>()->OutVehicle();
  }
  // Waits for both the owner's copy and the host's, which need not leave the seat in the same
  // frame.
  ASSERT_TRUE(match.StepUntil([&] { return mine->transform().parent() == nullptr && bodies[1]->transform().parent() == nullptr; }));
  EXPECT_TRUE(match.host->rt.log().Contains("Get out this car " + std::to_string(IdOf(*bodies[1]))));
  EXPECT_EQ(car.SeatsData.Get(), TextFor(-1, -1));
  EXPECT_TRUE(mine->gameObject().GetComponent<eng::CharacterController>()->enabled());
  const glm::vec3 out = mine->transform().position() - car.transform().position();
  // Height is left out: only x and z count. A body standing 2.3 m to the side passes, being over
  // 1.5 and under 3.0.
  EXPECT_GT(glm::length(glm::vec2(out.x, out.z)), 1.5f) << "outside the car's shell";
  EXPECT_LT(glm::length(glm::vec2(out.x, out.z)), 3.0f);
}

TEST_F(Seats, ADriverWhoDiesLeavesTheSeatAndTheCarIsNoLongerDriven) {
  Car& car = match.HostCar();
  match.AskForCar(*bodies[1], connections[1], car);
  ASSERT_TRUE(match.StepUntil([&] { return car.hasDriver; }));
  auto* mine = match.clients[0]->Copy<HumanCharacter>(*bodies[1]);
  // The host can know of the driver before the client's device has its active vehicle, so this
  // second wait comes before any driving.
  ASSERT_TRUE(match.StepUntil([&] { return ActivePlayerVehicle(match.clients[0]->rt).Get() != nullptr; }));
  {
    eng::Runtime::Scope scope(match.clients[0]->rt);
    VehicleMatch::DriverOf(*mine).Drive({0.0f, 1.0f}, false);
  }
  // The car must really be under control before the driver dies, or the check that incontrol is
  // false afterwards would prove nothing.
  ASSERT_TRUE(match.StepUntil([&] { return car.incontrol; }));
  {
    eng::Runtime::Scope scope(match.host->rt);
    bodies[1]->ApplyDamage(255, {0, 0, 1}, -1, 0);
  }
  ASSERT_TRUE(match.StepUntil([&] {
    Car* copy = match.clients[0]->rt.Find("Car A")->GetComponent<Car>();
    return car.SeatsData.Get() == TextFor(-1, -1) && copy->SeatsData.Get() == TextFor(-1, -1) &&
           mine->transform().parent() == nullptr;
  }));
  EXPECT_FALSE(car.hasDriver);
  EXPECT_FALSE(car.incontrol);
  EXPECT_EQ(bodies[1]->transform().parent(), nullptr);
  EXPECT_EQ(ActivePlayerVehicle(match.clients[0]->rt).Get(), nullptr);
  EXPECT_FALSE(mine->gameObject().GetComponent<eng::CharacterController>()->enabled()) << "the dead body stays hidden";
}

TEST_F(Seats, TheHostEmptiesTheSeatOfABodyThatIsGone) {
  Car& car = match.HostCar();
  match.AskForCar(*bodies[1], connections[1], car);
  ASSERT_TRUE(match.StepUntil([&] { return car.SeatsData.Get() == TextFor(IdOf(*bodies[1]), -1); }));
  {
    eng::Runtime::Scope scope(match.host->rt);
    // bodies[1] must not be used after this; the wait below looks only at the seat texts.
    match.host->net->Destroy(bodies[1]->gameObject());  // as when its player leaves the game
  }
  ASSERT_TRUE(match.StepUntil([&] {
    return car.SeatsData.Get() == TextFor(-1, -1) &&
           match.clients[1]->rt.Find("Car A")->GetComponent<Car>()->SeatsData.Get() == TextFor(-1, -1);
  }));
  EXPECT_EQ(car.FindOpenSeatID(), 0) << "the seat is free for the next player";
}

TEST_F(Seats, AWreckedOrDestroyedCarLetsItsBodiesGo) {
  Car& a = match.HostCar("Car A");
  Car& b = match.HostCar("Car B");
  {
    eng::Runtime::Scope scope(match.host->rt);
    // Brings Car B from over 14 m to about 3.6 m from client 2's body, which stands at (-2.3, 0,
    // 5.8).
    b.transform().SetPosition({-4.0f, 0.0f, 9.0f});
  }
  // The ray is aimed at the host's car position but cast on the client, so the client's copy of
  // Car B needs time to follow the move.
  match.Step(3);
  match.AskForCar(*bodies[1], connections[1], a);
  match.AskForCar(*bodies[2], connections[2], b);
  ASSERT_TRUE(match.StepUntil([&] { return a.hasDriver && b.hasDriver; }));
  auto* inA = match.clients[0]->Copy<HumanCharacter>(*bodies[1]);
  auto* inB = match.clients[1]->Copy<HumanCharacter>(*bodies[2]);
  {
    eng::Runtime::Scope scope(match.host->rt);
    a.ApplyDamage(255, {0, 0, 1}, -1, 0);  // wrecked: the car is hidden
  }
  ASSERT_TRUE(match.StepUntil([&] { return a.HP.Get() == 0 && inA->transform().parent() == nullptr; }));
  EXPECT_TRUE(inA->gameObject().activeInHierarchy()) << "the driver is not hidden with the car";
  EXPECT_TRUE(bodies[1]->gameObject().activeInHierarchy());
  {
    eng::Runtime::Scope scope(match.host->rt);
    match.host->net->Destroy(b.gameObject());
  }
  ASSERT_TRUE(match.StepUntil([&] { return match.clients[1]->rt.Find("Car B") == nullptr; }));
  // The wait above watches only client 2's device; these frames let the others catch up before all
  // three are checked.
  match.Step(3);
  for (CharacterDevice* d : match.Devices()) {
    auto* body = match.On<HumanCharacter>(*d, *bodies[2]);
    ASSERT_NE(body, nullptr) << d->rt.options().deviceName << ": the body outlives the car";
    EXPECT_EQ(body->transform().parent(), nullptr);
    EXPECT_TRUE(body->gameObject().activeInHierarchy());
  }
  ASSERT_NE(inB, nullptr);
  EXPECT_FALSE(VehicleMatch::DriverOf(*inB).Seated());
}

// A modified client asks for a car straight away: the host checks the car, the reach, the body and
// its seat, and refuses, logs and counts what no honest client asks.
TEST_F(Seats, ACarRequestFromAModifiedClientIsCheckedByTheHost) {
  Car& a = match.HostCar("Car A");
  Car& b = match.HostCar("Car B");
  auto* mine = match.clients[0]->Copy<HumanCharacter>(*bodies[1]);
  // Sends the command without the interaction ray, so any id can be asked for and only the host's
  // checks decide.
  auto ask = [&](uint32_t carid) {
    eng::Runtime::Scope scope(match.clients[0]->rt);
    VehicleMatch::DriverOf(*mine).Command(&CharacterDriver::CmdRequstToGetCar, carid);
  };
  const uint32_t idA = a.netId();
  const uint32_t idB = b.netId();
  struct Case {
    const char* what;
    std::function<void()> prepare;
    uint32_t car;
    const char* why;
  };
  // The second id belongs to a live networked body, so it exists but is no car. The third is a
  // real car about 14.3 m from the asking body. Each `why` is a part of the expected warning.
  const std::vector<Case> cases{
      {"no such car", [] {}, 9999u, "no car with network id 9999"},
      {"not a car", [&] {}, static_cast<uint32_t>(IdOf(*bodies[2])), "no car with network id"},
      {"out of reach", [] {}, idB, "m away"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare();
    // Needed between cases: the first case's warning also contains the second case's text, so an
    // old message would satisfy the check.
    match.host->rt.log().Clear();
    const uint64_t before = Refused(*match.host->net);
    ask(c.car);
    match.Step(5);
    EXPECT_EQ(Refused(*match.host->net), before + 1);
    EXPECT_TRUE(match.host->rt.log().Contains(c.why, eng::LogLevel::Warning));
    EXPECT_EQ(a.SeatsData.Get(), TextFor(-1, -1));
    EXPECT_EQ(b.SeatsData.Get(), TextFor(-1, -1));
  }
  // Within reach it is given, as to an honest client; asked again for the other car it is refused.
  ask(idA);
  ASSERT_TRUE(match.StepUntil([&] { return a.SeatsData.Get() == TextFor(IdOf(*bodies[1]), -1); }));
  {
    eng::Runtime::Scope scope(match.host->rt);
    // With Car B out of reach the distance check could refuse the request instead, and the seat
    // check would go untested.
    b.transform().SetPosition({-4.0f, 0.0f, 9.0f});  // now within reach of the seated body too
  }
  match.Step(3);
  uint64_t before = Refused(*match.host->net);
  ask(idB);
  match.Step(5);
  EXPECT_EQ(Refused(*match.host->net), before + 1);
  EXPECT_TRUE(match.host->rt.log().Contains("already has a seat", eng::LogLevel::Warning));
  EXPECT_EQ(b.SeatsData.Get(), TextFor(-1, -1));
  // A dead body asks for nothing.
  auto* third = match.clients[1]->Copy<HumanCharacter>(*bodies[2]);
  {
    eng::Runtime::Scope scope(match.host->rt);
    bodies[2]->ApplyDamage(255, {0, 0, 1}, -1, 0);
  }
  match.Step(5);
  before = Refused(*match.host->net);
  {
    eng::Runtime::Scope scope(match.clients[1]->rt);
    // Car B now has two free seats and stands about 3.6 m from where this body was placed, so
    // death is what is left to refuse it.
    VehicleMatch::DriverOf(*third).Command(&CharacterDriver::CmdRequstToGetCar, idB);
  }
  match.Step(5);
  EXPECT_EQ(Refused(*match.host->net), before + 1);
  EXPECT_TRUE(match.host->rt.log().Contains("the body is dead", eng::LogLevel::Warning));
  EXPECT_EQ(b.SeatsData.Get(), TextFor(-1, -1));
}

TEST(SeatText, AJoiningClientTakesTheSeatsFromTheText) {
  // A text is taken whole or not at all: in "x,9," the good 9 is dropped with the bad field, and
  // 99999999999 is too large for a 32-bit int, so its valid second field is lost too. The comma
  // after the last seat may be missing.
  struct Case {
    const char* text;
    std::vector<int> seats;  // what the two seats hold after it
  } cases[] = {
      {"-1,-1,", {-1, -1}},
      {"7,-1,", {7, -1}},
      {"7,9,", {7, 9}},
      {"7,9", {7, 9}},
      {"7,", {3, 4}},       // fewer fields than seats: ignored
      {"", {3, 4}},
      {"x,9,", {3, 4}},     // not numbers: ignored
      {"99999999999,1,", {3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    eng::Runtime rt{CharacterDevice::Options("joining")};
    eng::Runtime::Scope scope(rt);
    eng::GameObject* obj = rt.Instantiate(rt.templates().Find("world/Car"), {0, 0, 0}, glm::quat(1, 0, 0, 0));
    auto* car = obj->GetComponent<Car>();
    ASSERT_EQ(car->Seats.size(), 2u);
    // 3 and 4 appear in no text, so finding them afterwards shows that the text was ignored, and
    // not that it emptied the seats.
    car->SeatAt(0)->PassengerID = 3;
    car->SeatAt(1)->PassengerID = 4;
    car->OnSeatDataChanged(c.text);
    EXPECT_EQ(car->SeatAt(0)->PassengerID, c.seats[0]);
    EXPECT_EQ(car->SeatAt(1)->PassengerID, c.seats[1]);
  }
}

TEST(CarInfo, LookingAtACarShowsGetInAndItsName) {
  eng::Runtime rt{CharacterDevice::Options("looking")};
  eng::Runtime::Scope scope(rt);
  auto* hud = rt.CreateObject("HUD")->AddComponent<PlayerHUDCanvas>();
  // The HUD has to be registered before GetInfo is sent, as that is where the car's text is
  // expected to land.
  Quarnel(rt).Hud = hud;
  eng::GameObject* obj = rt.Instantiate(rt.templates().Find("world/Car"), {3, 0, 4}, glm::quat(1, 0, 0, 0));
  auto* car = obj->GetComponent<Car>();
  car->VehicleName = "Pickup Truck";
  obj->SendMessage("GetInfo");
  EXPECT_EQ(hud->InfoLine, "Get in\nPickup Truck");
  EXPECT_EQ(hud->InfoPosition, glm::vec3(3, 0, 4));
  // No frame is stepped after the message, so the stamp must equal the current frame count.
  EXPECT_EQ(hud->InfoFrame, static_cast<int>(rt.time().frameCount));
}

TEST(TeleportVolume, MovesAPlayerWhoWalksInAndNothingElse) {
  eng::Runtime rt{CharacterDevice::Options("teleport")};
  eng::Runtime::Scope scope(rt);
  rt.AddModule<eng::PhysicsWorld>(rt);
  eng::GameObject* destination = rt.CreateObject("House door");
  destination->transform().SetPosition({40, 0, 22});
  auto* volume = rt.CreateObject("Door volume")->AddComponent<Teleport>();
  volume->Local = destination;
  for (const char* tag : {"Player", "Enemy"}) {
    SCOPED_TRACE(tag);
    eng::GameObject* walker = rt.CreateObject(tag);
    walker->tag = tag;
    auto* collider = walker->AddComponent<eng::BoxCollider>();
    walker->transform().SetPosition({1, 0, 1});
    // The handler is called directly and no physics step runs, so where the volume stands does not
    // matter; the two walkers differ only in name and tag.
    volume->OnTriggerEnter(*collider);
    // Compared exactly: a player lands on the destination's own position in this one call, while
    // the other walker stays at (1, 0, 1).
    const bool moved = walker->transform().position() == glm::vec3(40, 0, 22);
    EXPECT_EQ(moved, std::string(tag) == "Player");
  }
}

}  // namespace
}  // namespace game::testing
