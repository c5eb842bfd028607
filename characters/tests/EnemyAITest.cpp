// Zombies and animals on the host: the shared target registry, the navigation controller's choice
// of target, its chase and its strikes, dropping a dead target, the spawner's ring, the bite's
// sweep, the health bar, and a car running enemies over. Clients only watch.
#include <climits>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "characters/AICharacterController.h"
#include "characters/AICharacterControllerNav.h"
#include "characters/AIManager.h"
#include "characters/AnimalCharacter.h"
#include "characters/EnemySpawner.h"
#include "characters/NavAgent.h"
#include "characters/VehicleSeams.h"
#include "characters/Vida_EnemyBar.h"
#include "characters/ZombieDamage.h"
#include "characters/tests/CharacterMatch.h"
#include "economy/GoldWallet.h"
#include "engine/physics/Navigation.h"
#include "engine/physics/NavMeshAgent.h"

namespace game::testing {
namespace {

inline constexpr const char* kZombieTemplate = "characters/TestZombie";
inline constexpr const char* kAnimalTemplate = "characters/TestAnimal";

// Writes down when each strike reached the body it sits on.
class StrikeClock : public eng::Behaviour {
 public:
  // This recorder goes on whatever body should feel a strike. Tests read its lists directly, so an
  // empty list means nothing got through to that body on that device.
  VK_COMPONENT(StrikeClock)
  std::vector<double> When;
  // Holds the ID each strike carried: -1 for one that credits nobody, otherwise the one to be
  // credited, such as the driver's 3 in the car tests.
  std::vector<int32_t> By;
  std::vector<DamagePackage> Hits;
  // The three lists grow together, so index i in each of them describes the same strike. The time
  // comes from the clock of the runtime this component lives in.
  void OnHit(DamagePackage pack) {
    When.push_back(runtime().time().time);
    By.push_back(pack.ID);
    Hits.push_back(pack);
  }
  // The tests never call OnHit themselves; listing it here under its name is what makes it
  // reachable for the code that delivers strikes.
  static void Describe(auto& t) { t.Method("OnHit", &StrikeClock::OnHit); }
};

// The fixture, PlaceTarget and single tests all call this, so one test can register the type
// several times over. Registration must therefore stay harmless when repeated.
void RegisterAITestTypes() { eng::RegisterType<StrikeClock>(); }

// A small box at `position` that writes down what strikes it.
StrikeClock& PlaceTarget(eng::Runtime& rt, const glm::vec3& position, const std::string& tag = "Untagged",
                         const glm::vec3& size = glm::vec3(1.0f)) {
  RegisterAITestTypes();
  // The scope makes rt the current runtime while the object is built. With a host and a client in
  // one process, that choice decides which of them the box belongs to.
  eng::Runtime::Scope scope(rt);
  eng::GameObject* box = rt.CreateObject("Target");
  box->tag = tag;
  box->transform().SetPosition(position);
  box->AddComponent<eng::BoxCollider>()->Size = size;
  // The reference points at a component owned by the box, so it is good only as long as the box
  // and its runtime exist.
  return *box->AddComponent<StrikeClock>();
}

// A host (and, when asked, a client) with a baked navigation mesh over the test ground, the AI
// manager, and zombies spawnable from the test template.
class AIMatch : public CharacterMatch {
 public:
  // The base is always built with false and Join is called further down, so the host already has
  // its templates, mesh and manager when the client comes in.
  explicit AIMatch(bool withClient = false) : CharacterMatch(false) {
    RegisterAITestTypes();
    for (CharacterDevice* device : {host.get()}) Prepare(*device);
    // The client only learns the two templates, which it needs to build copies of what the host
    // spawns. It gets no navigation mesh and no AIManager, so `manager` is always the host's.
    if (withClient) {
      Join();
      client->net->RegisterSpawnable(client->rt.templates().Find(kZombieTemplate));
      client->net->RegisterSpawnable(client->rt.templates().Find(kAnimalTemplate));
    }
  }

  // Templates are registered from the device's own runtime, since each runtime has its own
  // template store. The mesh is baked here, before any zombie is spawned to walk on it.
  void Prepare(CharacterDevice& device) {
    eng::Runtime::Scope scope(device.rt);
    device.net->RegisterSpawnable(device.rt.templates().Find(kZombieTemplate));
    device.net->RegisterSpawnable(device.rt.templates().Find(kAnimalTemplate));
    auto& nav = device.rt.AddModule<eng::Navigation>(device.rt);
    std::string error;
    // A failed bake marks the test as failed and prints the reason but does not stop it, so later
    // chase failures in the same run may only be consequences.
    EXPECT_TRUE(nav.BakeNow(&error)) << error;
    manager = device.rt.CreateObject("AI")->AddComponent<AIManager>();
  }

  // The controller is expected on the same object as the body. It is dereferenced unchecked, so
  // the zombie template must carry an AICharacterControllerNav.
  AICharacterControllerNav& SpawnZombie(const glm::vec3& at) {
    HumanCharacter& body = SpawnAI(at, kZombieTemplate);
    return *body.gameObject().GetComponent<AICharacterControllerNav>();
  }

  // The target the zombie has when its next decision has been made.
  void NextDecision(const AICharacterControllerNav& ai) {
    // A decision is recognised by timeTmp taking a new value. The comparison is for plain
    // inequality, so anything else that wrote to timeTmp would be counted as a decision too.
    const double before = ai.timeTmp;
    StepUntil([&] { return ai.timeTmp != before; }, 20);
  }

  AIManager* manager = nullptr;
};

// The first decision asks for the tag "Player", which creates the list but brings that caller
// nothing; the second one reads the list. This is why other tests let two decisions pass before
// they expect a target.
TEST(EnemyTargets, FirstRequestReturnsNothingAndControllersFindTheirTargetOneUpdateLater) {
  AIMatch match;
  HumanCharacter& player = match.SpawnPlayer(0, {0, 0, 0});
  AICharacterControllerNav& zombie = match.SpawnZombie({0, 0, 8});
  // Lists are made on request: a spawned player alone does not create one, nor does a zombie that
  // has not decided yet.
  EXPECT_FALSE(match.manager->TargetList.count("Player"));
  match.NextDecision(zombie);
  ASSERT_TRUE(match.manager->TargetList.count("Player"));  // asked during the zombie's first decision
  EXPECT_EQ(zombie.ObjectTarget.Get(), nullptr);
  match.NextDecision(zombie);
  EXPECT_EQ(zombie.ObjectTarget.Get(), &player.gameObject());
  EXPECT_EQ(zombie.character->NetID.Get(), -1);

  // A target destroyed between two refreshes is skipped, not followed into freed memory.
  TargetCollector* players = match.manager->FindTargetTag("Player");
  // The zombie's earlier request already created this list, so asking again returns it instead of
  // nothing.
  ASSERT_NE(players, nullptr);
  ASSERT_EQ(players->Targets.size(), 1u);
  {
    eng::Runtime::Scope scope(match.host->rt);
    match.host->rt.Destroy(&player.gameObject());
  }
  match.Step();
  // Both outcomes are right: the list may have been refreshed and be empty, or still hold an entry
  // whose object is gone. Testing for empty first keeps the index valid.
  EXPECT_EQ(players->Targets.empty() || !players->Targets[0].Get(), true);
  match.NextDecision(zombie);
  EXPECT_EQ(zombie.ObjectTarget.Get(), nullptr);
}

TEST(EnemyTargets, APlayerTaggedObjectIsTakenOnceItHasALivingDamageModel) {
  AIMatch match;
  match.manager->UpdateInterval = 1000.0f;  // one list for the whole test: only the object changes
  eng::GameObject* decoy;
  {
    eng::Runtime::Scope scope(match.host->rt);
    decoy = match.host->rt.CreateObject("Decoy");
    decoy->tag = "Player";
    decoy->transform().SetPosition({0, 0, 4});
  }
  AICharacterControllerNav& zombie = match.SpawnZombie({0, 0, 8});
  // The first decision only asks for the list. The next two see the decoy in it and must pass it
  // over, because it has the tag but no damage model.
  for (int i = 0; i < 3; ++i) match.NextDecision(zombie);
  EXPECT_EQ(zombie.ObjectTarget.Get(), nullptr) << "nothing there can be hurt";
  DamageManager* model;
  {
    eng::Runtime::Scope scope(match.host->rt);
    model = decoy->AddComponent<DamageManager>();
  }
  match.Step();
  match.NextDecision(zombie);
  EXPECT_EQ(zombie.ObjectTarget.Get(), decoy) << "a damage model joined it";
  // Clearing the target by hand makes the next decisions choose afresh, so the last check is about
  // picking a candidate and not about keeping an old target.
  zombie.ObjectTarget = nullptr;
  {
    eng::Runtime::Scope scope(match.host->rt);
    // The component goes while its object stays in the list with its tag, so the zombie has to
    // look for the damage model at each choice and cannot rely on an earlier answer.
    match.host->rt.DestroyImmediate(model);
  }
  for (int i = 0; i < 2; ++i) match.NextDecision(zombie);
  EXPECT_EQ(zombie.ObjectTarget.Get(), nullptr) << "its damage model is gone again";
}

// Taking and keeping are separate checks. At 25 with rush on, the second decision takes the player
// despite the distance, and the third measures it against the normal limit and lets go.
TEST(EnemyTargets, ChaseRangeDecidesWhichPlayersAreTakenAndKept) {
  struct Case {
    float distance;
    bool rush;
    bool takenAtFirst;  // after the first decision that sees the players
    bool keptAfter;     // one decision later
  } cases[] = {
      {15.0f, false, true, true},    // inside DistanceMoveTo
      {25.0f, false, false, false},  // outside: never taken
      {25.0f, true, true, false},    // rushing takes it, then drops it for distance
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "distance " << c.distance << " rush " << c.rush);
    AIMatch match;
    match.SpawnPlayer(0, {0, 0, 0});
    AICharacterControllerNav& zombie = match.SpawnZombie({0, 0, c.distance});
    // Set before the first decision, so that every choice in the case is made under the same mode.
    zombie.RushMode = c.rush;
    match.NextDecision(zombie);  // asks for the players
    match.NextDecision(zombie);
    EXPECT_EQ(zombie.ObjectTarget.Get() != nullptr, c.takenAtFirst);
    match.NextDecision(zombie);
    EXPECT_EQ(zombie.ObjectTarget.Get() != nullptr, c.keptAfter);
  }
}

TEST(EnemyChase, ZombieWalksTheMeshTowardItsTargetAndStopsAtStrikingRange) {
  AIMatch match;
  HumanCharacter& player = match.SpawnPlayer(0, {0, 0, 0});
  // The sideways offset of 3 keeps the path off a single axis. The starting distance is the root
  // of 9 + 196, about 14.3, so closing in by 8 means ending below about 6.3.
  AICharacterControllerNav& zombie = match.SpawnZombie({3, 0, 14});
  const float start = glm::distance(zombie.transform().position(), player.transform().position());
  match.RunFor(12.0f);
  const float end = glm::distance(zombie.transform().position(), player.transform().position());
  EXPECT_LT(end, start - 8.0f) << "the zombie did not close in";
  // The first bound shows that the zombie moved, this one where it stopped. The half metre is
  // slack for coming to rest around striking range.
  EXPECT_LT(end, zombie.DistanceAttack + 0.5f);
  EXPECT_EQ(zombie.ObjectTarget.Get(), &player.gameObject());
}

// State 2 holds back a zombie that is not brutal, while BrutalMode strikes in the same state. The
// three cases separate the effect of the state from that of the mode.
TEST(EnemyStrikes, StrikesInRangeNoMoreOftenThanTheDelayAndOnlyWhenAggressive) {
  struct Case {
    bool brutal;
    int state;
    bool strikes;
  } cases[] = {{false, 0, true}, {true, 2, true}, {false, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "brutal " << c.brutal << " state " << c.state);
    AIMatch match;
    HumanCharacter& player = match.SpawnPlayer(0, {0, 0, 0});
    auto* clock = player.gameObject().AddComponent<StrikeClock>();
    AICharacterControllerNav& zombie = match.SpawnZombie({0, 0, 1.5f});
    zombie.BrutalMode = c.brutal;
    // The target is taken before the mood is pinned, so a case without strikes cannot pass merely
    // because the zombie had nobody to strike.
    match.NextDecision(zombie);
    match.NextDecision(zombie);
    ASSERT_EQ(zombie.ObjectTarget.Get(), &player.gameObject());
    for (int i = 0; i < 200; ++i) {
      // Hold the mood: the countdown would otherwise draw new states.
      zombie.aiState = c.state;
      // Far more than the 200 steps can use up, and written again before each step, so the
      // countdown does not run out during the loop.
      zombie.aiTime = 1000;
      match.Step();
    }
    if (!c.strikes) {
      EXPECT_TRUE(clock->When.empty());
      continue;
    }
    // Without a minimum the spacing check below would pass on an empty list. Five strikes in four
    // seconds leave four gaps, so the delay can be about a second at most.
    ASSERT_GE(clock->When.size(), 5u) << "four seconds in range should bring several strikes";
    for (size_t i = 1; i < clock->When.size(); ++i) {
      // The small tolerance absorbs rounding in times built up from frame steps; a strike a whole
      // frame early would still fail.
      EXPECT_GE(clock->When[i] - clock->When[i - 1], zombie.AttackDelay - 1e-6) << "strike " << i;
    }
    for (int32_t id : clock->By) EXPECT_EQ(id, -1) << "an AI strike credits nobody";
  }
}

TEST(EnemyStrikes, DeadTargetIsDroppedAndNoLongerStruck) {
  AIMatch match;
  HumanCharacter& player = match.SpawnPlayer(0, {0, 0, 0});
  auto* clock = player.gameObject().AddComponent<StrikeClock>();
  AICharacterControllerNav& zombie = match.SpawnZombie({0, 0, 1.5f});
  // With BrutalMode on, the mood cannot hold back strikes, so the silence after the death has to
  // come from the lost target.
  zombie.BrutalMode = true;
  match.NextDecision(zombie);
  match.NextDecision(zombie);
  ASSERT_EQ(zombie.ObjectTarget.Get(), &player.gameObject());
  {
    eng::Runtime::Scope scope(match.host->rt);
    player.DoApplyDamage(255, glm::vec3(0, 0, 1), -1, 0);
  }
  ASSERT_FALSE(player.IsAlive);
  match.NextDecision(zombie);
  EXPECT_EQ(zombie.ObjectTarget.Get(), nullptr);
  // Counted only after the target is dropped, since strikes made before that decision are allowed.
  // From here on the number must not grow.
  const size_t strikes = clock->When.size();
  match.RunFor(2.0f);
  EXPECT_EQ(clock->When.size(), strikes);
  EXPECT_EQ(zombie.ObjectTarget.Get(), nullptr) << "a dead player is no candidate";
}

TEST(EnemyAuthority, ClientsOnlyWatchTheHostsZombieMove) {
  AIMatch match(true);
  // The player belongs to the client's connection, yet the zombie that hunts it is still run by
  // the host.
  HumanCharacter& player = match.SpawnPlayer(match.ClientConnection(), {0, 0, 0});
  AICharacterControllerNav& zombie = match.SpawnZombie({0, 0, 12});
  auto* copy = match.client->Copy<AICharacterControllerNav>(zombie);
  ASSERT_NE(copy, nullptr);
  const glm::vec3 clientStart = copy->transform().position();
  match.RunFor(4.0f);
  EXPECT_EQ(zombie.ObjectTarget.Get(), &player.gameObject());
  // The host's zombie has a target at this moment and the copy has none, so the copy's movement
  // can only come from what the host sends.
  EXPECT_EQ(copy->ObjectTarget.Get(), nullptr) << "the client made a decision of its own";
  // The copy trails the host by some network delay, so the positions need only be close. The next
  // check makes sure it did not just stay where it started.
  EXPECT_LT(glm::distance(copy->transform().position(), zombie.transform().position()), 1.5f);
  EXPECT_GT(glm::distance(copy->transform().position(), clientStart), 3.0f) << "the client's copy did not move";

  // A tampered client that makes the zombie strike, bite, move or change state is refused and counted.
  auto* zombieCopy = match.client->Copy<HumanCharacter>(*zombie.character);
  ASSERT_NE(zombieCopy, nullptr);
  // Refusals are compared with this starting count, so only the three commands sent below are
  // measured.
  const uint64_t refusedBefore = match.host->net->counters().refusedCommands;
  {
    eng::Runtime::Scope scope(match.client->rt);
    zombieCopy->Command(&CharacterSystem::CmdOriginDamage);
    zombieCopy->Command(&CharacterSystem::CmddoOverlapDamage, glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), uint8_t{200}, 50.0f,
                        -1.0f, int32_t{-1}, uint8_t{0});
    zombieCopy->Command(&CharacterSystem::CmdUpdateTransform, glm::vec3(0, 0, 0), 0.0f);
  }
  match.Step(3);
  // Exactly three commands were sent, and each must be refused on its own. A rise of two would
  // mean that one of them was carried out.
  EXPECT_EQ(match.host->net->counters().refusedCommands, refusedBefore + 3);
  EXPECT_TRUE(player.IsAlive) << "the forged 200-point bite landed";
}

TEST(EnemyChase, WalkingControllerGoesStraightAtItsTargetThroughTheMotor) {
  AIMatch match;
  HumanCharacter& player = match.SpawnPlayer(0, {0, 0, 0});
  HumanCharacter& body = match.SpawnAI({0, 0, 10});  // a human body with a motor, no agent
  // Set before the controller is added, because the controller takes its DistanceAttack from the
  // body; the check for 1.5 below relies on this order.
  body.PrimaryWeaponDistance = 1.5f;
  AICharacterController* ai;
  {
    eng::Runtime::Scope scope(match.host->rt);
    ai = body.gameObject().AddComponent<AICharacterController>();
  }
  match.RunFor(8.0f);
  EXPECT_EQ(ai->ObjectTarget.Get(), &player.gameObject());
  EXPECT_FLOAT_EQ(ai->DistanceAttack, 1.5f) << "the reach comes from the body's weapon";
  // At 0.7 m/s, 8 s cover 5.6 m and would end at 4.4 m. The bound of 6 m needs only 4 m, about 5.7
  // s of walking, which leaves some 2.3 s for finding the target.
  EXPECT_LT(glm::distance(body.transform().position(), player.transform().position()), 6.0f) << "8 s at 0.7 m/s from 10 m";
}

TEST(TetheredFollower, JumpsBackWhenItStraysAndGoesWithItsOwner) {
  eng::Runtime rt{CharacterDevice::Options("follower")};
  eng::Runtime::Scope scope(rt);
  eng::GameObject* owner = rt.CreateObject("Owner");
  owner->transform().SetPosition({1, 0, 1});
  eng::GameObject* follower = rt.CreateObject("Follower");
  // No NavMeshAgent is added, so the follower moves only by being put back at its owner, and
  // SetTarget has to report failure.
  auto* tether = follower->AddComponent<NavAgent>();
  tether->Owner = owner;
  follower->transform().SetPosition({1.5f, 0, 1});  // within the limit: stays
  rt.Step(kFrame);
  EXPECT_EQ(follower->transform().position(), glm::vec3(1.5f, 0, 1));
  follower->transform().SetPosition({2.0f, 0, 1});  // exactly the limit: back to the owner
  rt.Step(kFrame);
  EXPECT_EQ(follower->transform().position(), glm::vec3(1, 0, 1));
  EXPECT_FALSE(tether->SetTarget({5, 0, 5})) << "no agent, no path";
  // A scale of zero on the owner is enough to make the follower go; the owner itself is not
  // destroyed here. Two steps are given for the removal to take effect.
  owner->transform().SetLocalScale(glm::vec3(0.0f));
  rt.Step(kFrame);
  rt.Step(kFrame);
  EXPECT_EQ(rt.Find("Follower"), nullptr);
}

// ---- spawner ----------------------------------------------------------------------------------------

class SpawnerWorld : public ::testing::Test {
 protected:
  eng::Runtime rt{CharacterDevice::Options("spawner")};
  eng::GameObject* player = nullptr;
  EnemySpawner* spawner = nullptr;

  // One runtime without a network, so the spawner works alone. The ring object's scale of 10 sets
  // the spawn area, which reaches 5 to each side of its centre.
  void SetUp() override {
    eng::Runtime::Scope scope(rt);
    rt.AddModule<eng::PhysicsWorld>(rt);
    player = rt.CreateObject("Player");
    player->tag = "Player";
    eng::GameObject* ring = rt.CreateObject("Spawner");
    ring->transform().SetLocalScale({10, 1, 10});
    spawner = ring->AddComponent<EnemySpawner>();
    spawner->Objectman.push_back(rt.templates().Find("characters/TestCrate"));
    spawner->MaxObject = 3;
  }
  // The division is cut to whole frames, so the simulated time can be up to a frame short. Callers
  // leave a margin and do not aim at the exact moment of a spawn.
  void Run(float seconds) {
    eng::Runtime::Scope scope(rt);
    for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) rt.Step(kFrame);
  }
  // The list may still hold entries for destroyed objects, so its size is not the population. Only
  // entries that still lead to an object are counted.
  size_t Living() const {
    size_t n = 0;
    for (const auto& r : spawner->spawnList) n += r.Get() != nullptr;
    return n;
  }
};

// The inner edge counts as inside: 119.9 gives nothing and 120 gives the full three. The outer
// edge lies somewhere between 220 and 230.
TEST_F(SpawnerWorld, KeepsItsPopulationOnlyWhileAPlayerIsInTheRing) {
  struct Case {
    float distance;
    size_t after10s;
  } cases[] = {{100.0f, 0}, {119.9f, 0}, {120.0f, 3}, {150.0f, 3}, {220.0f, 3}, {230.0f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "player at " << c.distance);
    // The same spawner serves all cases, so what the last one left is destroyed and the list
    // emptied. Otherwise survivors from 220 would be counted at 230.
    for (auto& r : spawner->spawnList) {
      if (r.Get()) rt.Destroy(r.Get());
    }
    spawner->spawnList.clear();
    player->transform().SetPosition({c.distance, 0, 0});
    Run(10.5f);
    EXPECT_EQ(Living(), c.after10s);
  }
  // Full: one destroyed makes room for one more, and it comes after TimeSpawn.
  player->transform().SetPosition({150, 0, 0});
  Run(10.5f);
  ASSERT_EQ(Living(), 3u);
  // Two destroyed: one comes back at once (the last spawn is long past), the next after TimeSpawn.
  rt.Destroy(spawner->spawnList[0].Get());
  rt.Destroy(spawner->spawnList[1].Get());
  Run(1.0f);
  // One survivor and one immediate replacement make two. The third must still be missing after 1 s
  // and be there after 3.5 s, which shows the wait between spawns.
  EXPECT_EQ(Living(), 2u);
  Run(2.5f);
  EXPECT_EQ(Living(), 3u);
  for (const auto& r : spawner->spawnList) {
    if (!r.Get()) continue;
    const glm::vec3 p = r->transform().position();
    // The ring stands at the origin with a scale of 10, so half of it is 5. The player at 150 has
    // no influence on where things appear.
    EXPECT_LE(std::abs(p.x), 5.0f);
    EXPECT_LE(std::abs(p.z), 5.0f);
  }
}

TEST_F(SpawnerWorld, PlayerTooCloseKeepsItOffWhateverOtherPlayersDo) {
  eng::GameObject* second = rt.CreateObject("Player 2");
  second->tag = "Player";
  second->transform().SetPosition({150, 0, 0});
  // The player at 150 would be enough to start spawning, as the distance table shows. The one at
  // 50 is inside the inner edge and overrules it.
  player->transform().SetPosition({50, 0, 0});
  Run(8.0f);
  EXPECT_EQ(Living(), 0u) << "enemies appeared in sight of a player";
}

TEST_F(SpawnerWorld, WithoutTheRingRuleItSpawnsWhereverPlayersAre) {
  // With the rule on, a player at 5 would block all spawning. With it off, 7 s bring two objects,
  // below the limit of three, so the count shows the pace and not the cap.
  spawner->PlayerEnter = false;
  player->transform().SetPosition({5, 0, 0});
  Run(7.0f);
  EXPECT_EQ(Living(), 2u) << "one every TimeSpawn";
  EXPECT_TRUE(spawner->OnActive);
}

TEST_F(SpawnerWorld, WithoutTemplatesItDoesNothing) {
  spawner->Objectman.clear();
  player->transform().SetPosition({150, 0, 0});
  Run(8.0f);
  EXPECT_TRUE(spawner->spawnList.empty());
  spawner->Objectman.push_back(eng::Template{});  // an empty entry: nothing either
  // Points the spawner back at the only entry of the new list, so it is the empty template that
  // gets tried and not an index past the end.
  spawner->indexSpawn = 0;
  Run(8.0f);
  EXPECT_TRUE(spawner->spawnList.empty());
}

// On the network the host spawns for everyone; each device knows the templates from its own spawner.
TEST(EnemySpawnerMatch, HostSpawnsOnEveryDeviceAndClientsSpawnNothing) {
  AIMatch match(true);
  // The player stands at z 60 and the ring at z -90, so they are 150 apart, a distance at which
  // the spawner is active.
  match.SpawnPlayer(match.ClientConnection(), {0, 0, 60});
  EnemySpawner* spawners[2];
  CharacterDevice* devices[] = {match.host.get(), match.client.get()};
  for (int i = 0; i < 2; ++i) {
    eng::Runtime::Scope scope(devices[i]->rt);
    eng::GameObject* ring = devices[i]->rt.CreateObject("Spawner");
    ring->transform().SetPosition({0, 0, -90});
    spawners[i] = ring->AddComponent<EnemySpawner>();
    // Each spawner gets the template from its own device's store. AIMatch registers only the
    // zombie and the animal, so the crate becomes known to the network through the spawner.
    spawners[i]->Objectman = {devices[i]->rt.templates().Find("characters/TestCrate")};
    spawners[i]->MaxObject = 2;
    spawners[i]->Awake();  // the scene's spawner wakes with its fields set
  }
  match.RunFor(7.0f);
  ASSERT_EQ(spawners[0]->spawnList.size(), 2u);
  EXPECT_TRUE(spawners[1]->spawnList.empty()) << "a client spawned on its own";
  for (const auto& made : spawners[0]->spawnList) {
    ASSERT_TRUE(made.Get());
    auto* copy = match.client->Copy<DamageManager>(*made->GetComponent<DamageManager>());
    EXPECT_NE(copy, nullptr) << "the client never got the host's spawn";
  }
  // An unknown asset would mean the client was told to build something it has no template for, so
  // zero shows that its own spawner had made the crate known.
  EXPECT_EQ(match.client->net->counters().unknownAssets, 0u);
}

// ---- animals --------------------------------------------------------------------------------------

TEST(AnimalBite, ReachesWhatItsSweepSays) {
  AIMatch match;
  AnimalCharacter* animal = nullptr;
  {
    eng::Runtime::Scope scope(match.host->rt);
    // The identity rotation makes the animal face along +z; the angles in the table are measured
    // from there.
    eng::GameObject* body = match.host->rt.Instantiate(match.host->rt.templates().Find(kAnimalTemplate), glm::vec3(0.0f),
                                                       glm::quat(1, 0, 0, 0));
    match.host->net->Spawn(*body);
    animal = body->GetComponent<AnimalCharacter>();
  }
  match.Step(3);
  ASSERT_NE(animal, nullptr);
  // The reach lies between 2 and 4.5, and the sweep covers the front half: 89 degrees is bitten,
  // 91 is not. All six targets stand there together, so one bite must strike several at once.
  struct Spot {
    float degrees;
    float distance;
    bool bitten;
  } spots[] = {{0.0f, 2.0f, true}, {60.0f, 2.0f, true}, {89.0f, 2.0f, true},
               {91.0f, 2.0f, false}, {150.0f, 2.0f, false}, {0.0f, 4.5f, false}};
  std::vector<StrikeClock*> targets;
  for (const Spot& s : spots) {
    // Zero degrees is straight ahead on +z, and the angle opens towards +x: 60 degrees at 2 gives
    // about (1.73, 0, 1). At 89 and 91 degrees the 0.1 boxes both straddle the side line, so the
    // expected results follow their centres.
    const float r = glm::radians(s.degrees);
    targets.push_back(&PlaceTarget(match.host->rt, {std::sin(r) * s.distance, 0, std::cos(r) * s.distance}, "Untagged",
                                   glm::vec3(0.1f)));
  }
  match.Step();
  {
    eng::Runtime::Scope scope(match.host->rt);
    animal->DoAttack();
  }
  for (size_t i = 0; i < targets.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << spots[i].degrees << " degrees at " << spots[i].distance);
    // Exactly one hit from one DoAttack: a target found twice by the same sweep would fail here as
    // well.
    EXPECT_EQ(targets[i]->Hits.size(), spots[i].bitten ? 1u : 0u);
  }
  // It stands still while the bite plays, and walks again after StandAttackDuration.
  animal->PlayAttackAnimation(true, 0);
  // The multiplier drops to zero within the call itself; no frame has run since. The extra 0.1 s
  // below carries the clock safely past the end of the pause.
  EXPECT_EQ(animal->spdMovAtkMult, 0.0f);
  match.RunFor(animal->StandAttackDuration + 0.1f);
  EXPECT_EQ(animal->spdMovAtkMult, 1.0f);
}

// The bite's animation, and the event in it that strikes, plays on the host and on every client's
// copy: only the host's strikes, so a player is bitten once and no honest copy asks for a refusal.
TEST(AnimalBite, OnlyTheHostsCopyStrikesThoughTheBitePlaysEverywhere) {
  AIMatch match(true);
  HumanCharacter& player = match.SpawnPlayer(match.ClientConnection(), {0, 0, 0});
  StrikeClock* struck = nullptr;
  AnimalCharacter* animal = nullptr;
  {
    eng::Runtime::Scope scope(match.host->rt);
    RegisterAITestTypes();
    struck = player.gameObject().AddComponent<StrikeClock>();  // what reaches the player's body on the host
    // The animal stands 1.5 behind the player and faces +z, so the player is straight ahead and
    // within biting reach.
    eng::GameObject* body = match.host->rt.Instantiate(match.host->rt.templates().Find(kAnimalTemplate),
                                                       glm::vec3(0, 0, -1.5f), glm::quat(1, 0, 0, 0));
    match.host->net->Spawn(*body);
    animal = body->GetComponent<AnimalCharacter>();
  }
  match.Step(3);
  auto* copy = match.client->Copy<AnimalCharacter>(*animal);
  ASSERT_NE(copy, nullptr);
  const auto& counters = match.host->net->counters();
  for (bool playedOnTheClientToo : {false, true}) {
    SCOPED_TRACE(playedOnTheClientToo ? "the bite's event on both machines" : "on the host only");
    // The recorder keeps its hits across both passes, so each pass is measured from its own
    // starting count.
    const size_t before = struck->Hits.size();
    {
      eng::Runtime::Scope scope(match.host->rt);
      animal->DoAttack();
    }
    if (playedOnTheClientToo) {
      eng::Runtime::Scope scope(match.client->rt);
      // This stands for the animation event firing on the client's copy. It must neither strike
      // nor send the host a command, which the refusal counters below would show.
      copy->DoAttack();
    }
    match.Step(5);
    EXPECT_EQ(struck->Hits.size(), before + 1) << "the bite landed other than once";
    EXPECT_EQ(counters.refusedCommands, 0u);
    EXPECT_EQ(counters.refusedRequests, 0u);
  }
}

// ---- health bars ----------------------------------------------------------------------------------

TEST(EnemyHealthBars, FillIsTheRealShareOfTheMaximumAndAZeroMaximumDoesNotDivide) {
  eng::Runtime rt{CharacterDevice::Options("bar")};
  eng::Runtime::Scope scope(rt);
  auto* bar = rt.CreateObject("Bar")->AddComponent<Vida_EnemyBar>();
  eng::GameObject* fill = rt.CreateObject("Fill", &bar->transform());
  bar->VidaAmount = fill;
  // One out of three gives a third, so the bytes must not be divided as whole numbers. 255 of 100
  // is held at 1, and a maximum of 0 gives 0.
  struct Case {
    uint8_t hp, max;
    float share;
  } cases[] = {{60, 60, 1.0f}, {30, 60, 0.5f}, {1, 3, 1.0f / 3.0f}, {0, 60, 0.0f}, {10, 0, 0.0f}, {255, 100, 1.0f}};
  for (const Case& c : cases) {
    bar->UpdateBarra(c.hp, c.max);
    EXPECT_FLOAT_EQ(bar->FillAmount, c.share) << int(c.hp) << "/" << int(c.max);
    // The share is shown by scaling the fill object along x, so the visible width has to follow
    // the computed number.
    EXPECT_FLOAT_EQ(fill->transform().localScale().x, c.share);
  }
}

// The bar turns towards the player on a device that draws; a dedicated host, which draws nothing,
// leaves it as it is.
TEST(EnemyHealthBars, TheBarFacesThePlayerOnlyWhereThePictureIsDrawn) {
  for (bool draws : {true, false}) {
    SCOPED_TRACE(draws ? "drawing" : "no picture");
    eng::RuntimeOptions options = CharacterDevice::Options("bar");
    options.drawsPicture = draws;
    eng::Runtime rt{options};
    eng::Runtime::Scope scope(rt);
    eng::GameObject* player = rt.CreateObject("Player");
    player->tag = "Player";
    // With the player on +x, a turned bar points along x and an untouched one still points along
    // z, so the two outcomes cannot be confused.
    player->transform().SetPosition({10, 0, 0});
    auto* bar = rt.CreateObject("Bar")->AddComponent<Vida_EnemyBar>();
    rt.Step(1.0f / 60.0f);
    const glm::vec3 forward = bar->transform().rotation() * glm::vec3(0, 0, 1);
    if (draws) {
      EXPECT_NEAR(forward.x, 1.0f, 1e-4f);
    } else {
      EXPECT_NEAR(forward.z, 1.0f, 1e-4f) << "turned on a device that draws nothing";
    }
  }
}

TEST(EnemyHealthBars, ZombieBarFollowsItsHitPoints) {
  AIMatch match;
  AICharacterControllerNav& zombie = match.SpawnZombie({0, 0, 30});
  auto* bar = zombie.gameObject().GetComponentInChildren<Vida_EnemyBar>();
  ASSERT_NE(bar, nullptr);
  auto* body = zombie.gameObject().GetComponent<HumanCharacter>();
  // 15 off the maximum of 60 leaves 45, a share of 0.75. The step that follows gives the bar a
  // frame to take over the new hit points.
  body->DoApplyDamage(15, glm::vec3(0, 0, 1), 0, 0);
  match.Step();
  EXPECT_EQ(body->HPmax, 60);
  EXPECT_FLOAT_EQ(bar->FillAmount, 45.0f / 60.0f);
}

// ---- running enemies over -----------------------------------------------------------------------

class FakeCar : public PlayerVehicle {
 public:
  explicit FakeCar(eng::GameObject& car) : car_(car) {}
  float speed = 6.0f;
  bool control = true;
  int32_t driver = 3;
  float CurrentSpeed() const override { return speed; }
  bool UnderControl() const override { return control; }
  void SetCanControl(bool can) override { control = can; }
  eng::GameObject& VehicleObject() override { return car_; }
  int32_t DriverNetID() const override { return driver; }

 private:
  eng::GameObject& car_;
};

// A record reads x]y]z]life, so "1]2.5]-3]40" puts the car at (1, 2.5, -3) with 40 life. Exponents
// are accepted, while an empty part, a letter, nan or a wrong number of parts rejects the whole
// record.
TEST(CarStrikes, StoredCarRecordIsUsedOnlyWithExactlyFourNumbers) {
  struct Case {
    const char* text;
    bool used;
  } cases[] = {{"1]2.5]-3]40", true}, {"1]2]3", false}, {"1]2]3]4]5", false}, {"a]2]3]4", false},
               {"", false},          {"1]2]]4", false}, {"1]2]3]nan", false}, {"1e3]0]0]7", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    eng::Runtime rt{CharacterDevice::Options("car")};
    eng::Runtime::Scope scope(rt);
    // The record is stored under the car object's own name, and before the first step, when the
    // component takes it up.
    rt.store().SetString("Pickup", c.text);
    eng::GameObject* car = rt.CreateObject("Pickup");
    car->transform().SetPosition({7, 0, 7});
    auto* damage = car->AddComponent<ZombieDamage>();
    damage->VidaMax = 0;  // a zero maximum must not divide either
    rt.Step(kFrame);
    // Left unset on purpose for rejected records: it is read only in the branch where the parser
    // accepted the text.
    glm::vec3 expected;
    int life = 0;
    ASSERT_EQ(ZombieDamage::ParseCarRecord(c.text, expected, life), c.used);
    if (c.used) {
      EXPECT_EQ(car->transform().position(), expected);
      EXPECT_EQ(damage->CarLife, life);
    } else {
      EXPECT_EQ(car->transform().position(), glm::vec3(7, 0, 7));
      EXPECT_EQ(damage->CarLife, 0);  // full health: VidaMax
    }
    // With a maximum of zero the bar is empty even when the record gave the car 40 life.
    EXPECT_EQ(damage->FillAmount, 0.0f);
  }
}

// Each failing case breaks one condition and leaves the others met. Speed must be above 5, since
// exactly 5 does not count.
TEST(CarStrikes, OnlyTheDriversDeviceEarnsAndOnlyForTheCarItDrives) {
  struct Case {
    const char* what;
    float speed;
    bool control;
    bool thisCar;
    bool enemy;
    bool strikes;
  } cases[] = {
      {"fast, driven, enemy", 6.0f, true, true, true, true},
      {"at speed 5", 5.0f, true, true, true, false},
      {"out of control", 9.0f, false, true, true, false},
      {"another car is driven", 9.0f, true, false, true, false},
      {"no enemy", 9.0f, true, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::Runtime rt{CharacterDevice::Options("driver")};
    RegisterAITestTypes();
    eng::Runtime::Scope scope(rt);
    rt.AddModule<eng::PhysicsWorld>(rt);
    eng::GameObject* car = rt.CreateObject("Car");
    eng::GameObject* other = rt.CreateObject("Other car");
    auto* damage = car->AddComponent<ZombieDamage>();
    rt.Step(kFrame);
    // When another car is being driven, the slot names that car's object, while the trigger still
    // fires on this one.
    FakeCar driven(c.thisCar ? *car : *other);
    driven.speed = c.speed;
    driven.control = c.control;
    ActivePlayerVehicle(rt).vehicle = &driven;
    ActivePlayerVehicle(rt).alive = damage;
    StrikeClock& zombie = PlaceTarget(rt, {0, 0, 2}, c.enemy ? "Enemy" : "Untagged");
    // The trigger is called by hand with the target's collider, so the outcome does not depend on
    // the boxes overlapping or on a physics step.
    damage->OnTriggerEnter(*zombie.gameObject().GetComponent<eng::Collider>());
    EXPECT_EQ(ReadGold(rt.store()), c.strikes ? 1 : 0);
    ASSERT_EQ(zombie.Hits.size(), c.strikes ? 1u : 0u);
    if (c.strikes) {
      EXPECT_EQ(zombie.Hits[0].ID, 3) << "the kill belongs to the driver";
      EXPECT_EQ(zombie.Hits[0].Damage, 200);
      EXPECT_EQ(damage->CarLife, damage->VidaMax - 6);
    }
    // The slot holds a plain pointer to `driven`, which dies at the end of this pass before the
    // runtime does. Clearing it keeps the runtime's teardown from seeing a dead vehicle.
    ActivePlayerVehicle(rt) = ActiveVehicleSlot{};
  }
  // Nobody driving on this device (a passenger, or another player's car): nothing at all.
  eng::Runtime rt{CharacterDevice::Options("passenger")};
  // A fresh runtime whose vehicle slot is never filled. The target is tagged as an enemy, so the
  // missing driver is the only reason for nothing to happen.
  eng::Runtime::Scope scope(rt);
  rt.AddModule<eng::PhysicsWorld>(rt);
  auto* damage = rt.CreateObject("Car")->AddComponent<ZombieDamage>();
  rt.Step(kFrame);
  StrikeClock& zombie = PlaceTarget(rt, {0, 0, 2}, "Enemy");
  damage->OnTriggerEnter(*zombie.gameObject().GetComponent<eng::Collider>());
  EXPECT_EQ(ReadGold(rt.store()), 0);
  EXPECT_TRUE(zombie.Hits.empty());
}

// A car's own state as a part of the car, as the vehicles make it.
class CarPart : public eng::Behaviour, public PlayerVehicle {
 public:
  VK_COMPONENT(CarPart)
  bool control = true;
  // Speed and driver are fixed because the wreck test looks only at control, which starts true and
  // changes only through SetCanControl.
  float CurrentSpeed() const override { return 0.0f; }
  bool UnderControl() const override { return control; }
  void SetCanControl(bool can) override { control = can; }
  eng::GameObject& VehicleObject() override { return gameObject(); }
  int32_t DriverNetID() const override { return -1; }
};

TEST(CarStrikes, AWreckTellsTheStatePartTheCarHasNow) {
  eng::Runtime rt{CharacterDevice::Options("wreck")};
  eng::Runtime::Scope scope(rt);
  eng::GameObject* car = rt.CreateObject("Car");
  auto* first = car->AddComponent<CarPart>();
  auto* damage = car->AddComponent<ZombieDamage>();
  rt.Step(kFrame);
  // A car with life left keeps control after the first step, so the later false is due to CarLife
  // reaching 0.
  EXPECT_TRUE(first->control);
  damage->CarLife = 0;
  rt.Step(kFrame);
  EXPECT_FALSE(first->control) << "a wreck does not answer its driver";
  // The state part is replaced (the car is rebuilt): the new one is told, the old one is gone.
  rt.DestroyImmediate(first);
  // The new part starts with control on while CarLife is already 0. It must be told all the same,
  // so reacting only when the life changes or holding on to the first part would fail here.
  auto* second = car->AddComponent<CarPart>();
  rt.Step(kFrame);
  EXPECT_FALSE(second->control);
  damage->CarLife = damage->VidaMax;
  rt.Step(kFrame);
  EXPECT_TRUE(second->control) << "mended, it answers again";
}

TEST(CarStrikes, EarningsStopAtTheLargestBalance) {
  eng::Runtime rt{CharacterDevice::Options("rich")};
  // One below the largest int: the first coin reaches the limit exactly, and the second must leave
  // it there instead of wrapping round to a negative balance.
  rt.store().SetInt("Gold", INT_MAX - 1);
  EXPECT_EQ(EarnGold(rt.store(), 1), INT_MAX);
  EXPECT_EQ(EarnGold(rt.store(), 1), INT_MAX);
}

}  // namespace
}  // namespace game::testing
