// Attacks between a host and a client: who casts what, how often, with which bonus, behind which
// gate, and what the host accepts from a client's command.
#include <vector>

#include <gtest/gtest.h>

#include "characters/DamageBase.h"
#include "characters/FPSItemEquipment.h"
#include "characters/CharacterSeams.h"
#include "characters/RaySeams.h"
#include "characters/tests/CharacterMatch.h"
#include "characters/tests/RayTargets.h"
#include "items/CharacterInventory.h"
#include "core/Quarnel.h"
#include "engine/physics/Rigidbody.h"
#include "network/GameNetwork.h"

namespace game::testing {
namespace {

constexpr int kRifle = 2;  // the rifle's place in the test world's catalogue

// The gun values of the rifle's first-person view in these tests.
class TestGun : public eng::Behaviour, public RayWeapon {
 public:
  VK_COMPONENT(TestGun)
  WeaponShotValues Values{4, 30, 20, 50.0f, 1};
  WeaponShotValues ShotValues() const override { return Values; }
  static void Describe(auto& t) {}
};

constexpr int kPistol = 3;  // thrown in these tests, for want of a grenade in the test catalogue
constexpr const char* kGrenade = "test/Grenade";

// The pistol's first-person view made a throwable: it throws the grenade template.
class TestThrowable : public eng::Behaviour, public ThrowableItem {
 public:
  VK_COMPONENT(TestThrowable)
  eng::Template Grenade;
  eng::Template ThrownObject() const override { return Grenade; }
  static void Describe(auto& t) {}
};

// A networked grenade: a damage source with a body, made by the host from the template.
eng::Template GrenadeTemplate(eng::Runtime& rt) {
  if (rt.templates().Has(kGrenade)) return rt.templates().Find(kGrenade);
  eng::Runtime::Scope scope(rt);
  eng::GameObject* obj = rt.CreateObject("Grenade");
  obj->AddComponent<eng::net::NetworkIdentity>();
  obj->AddComponent<eng::SphereCollider>();
  obj->AddComponent<eng::Rigidbody>();
  obj->AddComponent<DamageBase>();
  rt.templates().Add(kGrenade, *obj);
  rt.DestroyImmediate(obj);
  return rt.templates().Find(kGrenade);
}

struct Targets {
  HitRecorder* host = nullptr;
  HitRecorder* client = nullptr;
};

class RaysMatch : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    eng::RegisterType<TestGun>();
    eng::RegisterType<TestThrowable>();
  }

  CharacterMatch match;
  HumanCharacter* hostCopy = nullptr;  // the client's body as the host holds it
  HumanCharacter* mine = nullptr;      // the client's body on the client

  void SetUp() override {
    hostCopy = &match.SpawnPlayer(match.ClientConnection(), {0, 0, 0}, kShooterTemplate);
    ASSERT_TRUE(match.StepUntil([&] { return (mine = match.OnClient(*hostCopy)) != nullptr; }));
    match.Step(3);
    ASSERT_TRUE(mine->IsMine);
    ASSERT_NE(mine->rayActive, nullptr);
    ASSERT_NE(hostCopy->rayActive, nullptr);
    for (CharacterDevice* d : {match.host.get(), match.client.get()}) {
      eng::Runtime::Scope scope(d->rt);
      FPSItemEquipment* view = d->Catalogue()->GetFPSitem(kRifle);
      ASSERT_NE(view, nullptr);
      view->gameObject().AddComponent<TestGun>();
      d->net->RegisterSpawnable(GrenadeTemplate(d->rt));
    }
    Hold(kRifle);
  }
  // The client's body shows `item` in its hands, as equipping it publishes.
  void Hold(int item) {
    {
      eng::Runtime::Scope scope(match.client->rt);
      mine->inventory->IsReady = true;  // as after its save record was loaded
      mine->inventory->EquipPrimaryItem(mine->inventory->AddItemByIndex(item, 1, 0));
    }
    ASSERT_TRUE(match.StepUntil([&] { return hostCopy->HeldItemIndex() == item; }, 20));
  }
  // The same box on both machines.
  Targets Place(const glm::vec3& position, const glm::vec3& size = glm::vec3(1.0f)) {
    Targets t{&PlaceTarget(match.host->rt, position, "Untagged", nullptr, size),
              &PlaceTarget(match.client->rt, position, "Untagged", nullptr, size)};
    match.Step();
    return t;
  }
};

TEST_F(RaysMatch, GunShotCastsTheSamePelletsEverywhereWithTheBonusOnlyOnTheHost) {
  const Targets wall = Place({0, 1, 10}, {20, 20, 1});
  hostCopy->Dano = 15;
  {
    eng::Runtime::Scope scope(match.client->rt);
    mine->DoDamageByItemIndex({0, 1.5f, 0}, {0, 0, 1}, kRifle, 42);
  }
  match.Step(10);
  ASSERT_EQ(wall.host->Hits.size(), 4u) << "one hit per pellet, once: the host's broadcast must not shoot again";
  ASSERT_EQ(wall.client->Hits.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(wall.host->Hits[i].Damage, 35) << "weapon 20 + bonus 15";
    EXPECT_EQ(wall.client->Hits[i].Damage, 20) << "clients shoot without the bonus";
    EXPECT_EQ(wall.host->Hits[i].Direction, wall.client->Hits[i].Direction) << "pellet " << i;
    EXPECT_EQ(wall.host->Hits[i].ID, hostCopy->NetID.Get());
  }
  EXPECT_NE(wall.host->Hits[0].Direction, wall.host->Hits[1].Direction) << "a seeded shot scatters";
  EXPECT_EQ(match.host->Catalogue()->GetFPSitem(kRifle)->gameObject().GetComponent<TestGun>()->Values.Damage, 20)
      << "the weapon template keeps its damage";
}

TEST_F(RaysMatch, ShotsOfWhatIsNoGunAndBonusesOutOfRangeStaySafe) {
  const Targets wall = Place({0, 1, 10}, {20, 20, 1});
  struct Case {
    int itemid;
    int dano;
    size_t hits;
    int damage;
  };
  // Not in the catalogue, a view without gun values, a bonus held to 0-255, a sum keeping its low byte
  // (20 + 250 = 270 is 14; 20 + 240 = 260 is 4, lifted to the floor; 300 is held to 255, 275 is 19).
  for (const Case& c : std::vector<Case>{{99, 0, 0, 0}, {-1, 0, 0, 0}, {0, 0, 0, 0}, {kRifle, -40, 4, 20}, {kRifle, 250, 4, 14}, {kRifle, 240, 4, 10}, {kRifle, 300, 4, 19}}) {
    wall.host->Hits.clear();
    hostCopy->Dano = c.dano;
    {
      eng::Runtime::Scope scope(match.client->rt);
      mine->DoDamageByItemIndex({0, 1.5f, 0}, {0, 0, 1}, c.itemid, 0);
    }
    match.Step(8);
    ASSERT_EQ(wall.host->Hits.size(), c.hits) << "item " << c.itemid;
    for (const DamagePackage& p : wall.host->Hits) EXPECT_EQ(int(p.Damage), c.damage) << "bonus " << c.dano;
  }
}

TEST_F(RaysMatch, NaturalBlowLandsOnceOnTheHostWithTheFloor) {
  const Targets box = Place({0, 1, 0.8f});
  {
    eng::Runtime::Scope scope(match.client->rt);
    mine->DoDamage();
  }
  // The client's preview answers at once, before the host has heard anything.
  EXPECT_EQ(box.client->Hits.size(), 1u);
  EXPECT_TRUE(box.host->Hits.empty());
  match.Step(10);
  ASSERT_EQ(box.host->Hits.size(), 1u);
  EXPECT_EQ(box.host->Hits[0].Damage, 10) << "a blow of 2 still carries the floor of 10";
  EXPECT_EQ(box.host->Hits[0].ID, hostCopy->NetID.Get());
}

TEST_F(RaysMatch, HostsOwnAttacksRunOnceThereAndOnceOnEachClient) {
  HumanCharacter& zombie = match.SpawnAI({5, 0, 0}, kShooterTemplate);
  const Targets box = Place({5, 1, 0.8f});
  {
    eng::Runtime::Scope scope(match.host->rt);
    zombie.DoDamage();
  }
  match.Step(10);
  EXPECT_EQ(box.host->Hits.size(), 1u);
  EXPECT_EQ(box.client->Hits.size(), 1u);
  ASSERT_FALSE(box.host->Hits.empty());
  EXPECT_EQ(box.host->Hits[0].ID, -1);
}

// The device's attack gate stops ray attacks on that device; blows (the AI's melee) are never gated.
TEST_F(RaysMatch, AttackGateStopsRaysButNotBlows) {
  const Targets wall = Place({0, 1, 1.2f}, {20, 20, 1});
  HumanCharacter& animal = match.SpawnAI({3, 0, 0}, kShooterTemplate);
  struct Case {
    int hostGate, clientGate;
    size_t shotHits, blowHits;
  };
  for (const Case& c : std::vector<Case>{{1, 1, 4, 1}, {0, 1, 0, 1}, {1, 0, 4, 1}}) {
    wall.host->Hits.clear();
    match.host->rt.store().SetInt(CharacterSystem::kAttackAllowedKey, c.hostGate);
    match.client->rt.store().SetInt(CharacterSystem::kAttackAllowedKey, c.clientGate);
    {
      eng::Runtime::Scope scope(match.client->rt);
      mine->DoDamageByItemIndex({0, 1.5f, 0}, {0, 0, 1}, kRifle, 5);
    }
    match.Step(8);
    EXPECT_EQ(wall.host->Hits.size(), c.shotHits) << "gates " << c.hostGate << "/" << c.clientGate;
    wall.host->Hits.clear();
    {
      eng::Runtime::Scope scope(match.host->rt);
      animal.DoOverlapDamage({0, 1, 0}, {0, 0, 1}, 5, 2.0f, 0.5f, -1, 0);
    }
    match.Step(8);
    ASSERT_EQ(wall.host->Hits.size(), c.blowHits) << "gates " << c.hostGate << "/" << c.clientGate;
    EXPECT_EQ(wall.host->Hits[0].Damage, 5) << "a blow has no floor";
  }
}

// A client's shot starts at its body, and a throw close to it.
TEST_F(RaysMatch, HostKeepsAClientsAttacksToItsOwnBody) {
  const Targets box = Place({0, 1, 2});
  match.host->rt.log().Clear();
  {
    eng::Runtime::Scope scope(match.client->rt);
    mine->DoDamageByItemIndex({0, 1, 40}, {0, 0, -1}, kRifle, 1);
    mine->Command(&CharacterSystem::CmdRequestThrowObject, glm::vec3(0, 1, 60), glm::quat(1, 0, 0, 0),
                  std::string("QN2"), glm::vec3(0, 0, 1));
  }
  match.Step(8);
  EXPECT_TRUE(box.host->Hits.empty());
  for (const char* refused : {"CmddoDamagebyItemIndex refused", "CmdRequestThrowObject refused"}) {
    EXPECT_TRUE(match.host->rt.log().Contains(refused, eng::LogLevel::Warning)) << refused;
  }
}

// The host makes the thrown object of a throwable, credits it to the thrower and sends it flying.
TEST_F(RaysMatch, ThrowSpawnsTheThrowablesObjectForTheThrower) {
  {
    eng::Runtime::Scope scope(match.host->rt);
    auto* network = match.host->rt.CreateObject("Network")->AddComponent<GameNetwork>();
    Quarnel(match.host->rt).gameNetwork = network;
    match.host->Catalogue()->GetFPSitem(kPistol)->gameObject().AddComponent<TestThrowable>()->Grenade =
        GrenadeTemplate(match.host->rt);
  }
  hostCopy->Team = 2;
  match.Step(3);
  auto grenades = [](CharacterDevice& d) {
    std::vector<eng::GameObject*> out;
    for (const auto& obj : d.rt.objects()) {
      if (obj->IsAlive() && obj->name == "Grenade(Clone)") out.push_back(obj.get());
    }
    return out;
  };
  {
    eng::Runtime::Scope scope(match.client->rt);
    // The rifle is no throwable: nothing is made for it.
    mine->Command(&CharacterSystem::CmdRequestThrowObject, glm::vec3(0, 1.5f, 0.5f), glm::quat(1, 0, 0, 0),
                  std::string("QN2"), glm::vec3(0, 0, 4));
    mine->Command(&CharacterSystem::CmdRequestThrowObject, glm::vec3(0, 1.5f, 0.5f), glm::quat(1, 0, 0, 0),
                  std::string("QN3"), glm::vec3(0, 0, 4));
  }
  ASSERT_TRUE(match.StepUntil([&] { return !grenades(*match.host).empty(); }, 10));
  match.Step(2);
  ASSERT_EQ(grenades(*match.host).size(), 1u);
  eng::GameObject* thrown = grenades(*match.host)[0];
  auto* source = thrown->GetComponent<DamageBase>();
  EXPECT_EQ(source->OwnerID.Get(), hostCopy->NetID.Get());
  EXPECT_EQ(source->OwnerTeam.Get(), 2);
  EXPECT_GT(thrown->GetComponent<eng::Rigidbody>()->velocity().z, 0.5f) << "the throw's force pushes it";
  ASSERT_TRUE(match.StepUntil([&] { return grenades(*match.client).size() == 1; }, 20));
  DamageBase* copy = grenades(*match.client)[0]->GetComponent<DamageBase>();
  EXPECT_TRUE(match.StepUntil([&] { return copy->OwnerID.Get() == hostCopy->NetID.Get(); }, 20));

  // A modified client throws with a force of its choosing: cut to the throwable's own, and counted.
  const uint64_t refused = match.host->net->counters().refusedRequests;
  {
    eng::Runtime::Scope scope(match.client->rt);
    mine->Command(&CharacterSystem::CmdRequestThrowObject, glm::vec3(0, 1.5f, 0.5f), glm::quat(1, 0, 0, 0),
                  std::string("QN3"), glm::vec3(0, 0, 5000));
  }
  ASSERT_TRUE(match.StepUntil([&] { return grenades(*match.host).size() == 2; }, 10));
  eng::GameObject* hard = grenades(*match.host)[1];
  auto* body = hard->GetComponent<eng::Rigidbody>();
  EXPECT_LE(body->velocity().z, ThrowableItem::kDefaultMaxThrowForce / body->Mass + 0.5f);
  EXPECT_EQ(match.host->net->counters().refusedRequests, refused + 1);
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// The first-person body is tagged "Player", which every ray skips; its hit zone is a child with its
// own tag, so another player's shot lands while a team-mate's does not.
TEST(PlayerShots, AnotherPlayersShotReachesTheBodyThroughItsHitZone) {
  CharacterMatch match;
  HumanCharacter& shooter = match.SpawnPlayer(0, {0, 0, 0}, kFPSPlayerTemplate);
  HumanCharacter& target = match.SpawnPlayer(match.ClientConnection(), {0, 0, 6}, kFPSPlayerTemplate);
  match.Step(10);
  auto shoot = [&](uint8_t team) {
    eng::Runtime::Scope scope(match.host->rt);
    return shooter.rayActive->ShootRay({0, 1.2f, 0.6f}, {0, 0, 1}, 1, 0, 1, 30, 50.0f, 1, shooter.NetID.Get(), team, 0);
  };
  const int full = target.HP.Get();
  EXPECT_TRUE(shoot(0));
  match.Step(5);
  EXPECT_EQ(target.HP.Get(), full - 30);
  EXPECT_EQ(match.OnClient(target)->HP.Get(), full - 30) << "the client sees its own body hurt";

  target.Team = 1;
  EXPECT_TRUE(shoot(1));
  match.Step(5);
  EXPECT_EQ(target.HP.Get(), full - 30) << "no harm between members of one team";
}

}  // namespace
}  // namespace game::testing
