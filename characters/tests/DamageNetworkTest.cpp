// The damage model across a host and a client: only the host's hits count, the change hook hides the
// object and spawns its body on every machine, a late joiner sees the dead hidden, and a respawn asked
// for by the owning client brings the object back everywhere.
#include <gtest/gtest.h>

#include "characters/DamageSeams.h"
#include "characters/tests/DamageMatch.h"

namespace game {
namespace {

using namespace game::testing;

TEST(DamageNetwork, SynchronisedVariablesReachTheClient) {
  DamageMatch match;
  DamageProbe& crate = match.SpawnCrate();
  crate.Team = 3;
  crate.NetID = 12;
  crate.UserID = "device-7";
  crate.UserName = "Ana";
  // The four writes set one bit each, 30 together. They are read before Step, while the changes
  // are still waiting to be sent.
  EXPECT_EQ(crate.DirtyBits(), 2u | 4u | 8u | 16u);
  match.Step(2);
  DamageProbe* copy = match.OnClient(crate);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Team.Get(), 3);
  EXPECT_EQ(copy->NetID.Get(), 12);
  EXPECT_EQ(copy->UserID.Get(), "device-7");
  EXPECT_EQ(copy->UserName.Get(), "Ana");
}

TEST(DamageNetwork, ClientHitsAreSimulatedButOnlyTheHostChangesHitPoints) {
  DamageMatch match;
  DamageProbe& crate = match.SpawnCrate();
  DamageProbe* copy = match.OnClient(crate);
  ASSERT_NE(copy, nullptr);
  // 255 is more than the crate's 100 hit points, so this would be a kill if the client's hit
  // counted.
  copy->ApplyDamage(255, {1, 0, 0}, 2, 0);
  match.Step(3);
  EXPECT_EQ(copy->HP.Get(), 100);
  EXPECT_EQ(crate.HP.Get(), 100);
  EXPECT_TRUE(copy->IsAlive);
  // The crate has two pain clips and either may be played, so the plays of both are added up.
  EXPECT_GE(match.client->audio->CountPlays("tone:300:0.1") + match.client->audio->CountPlays("tone:320:0.1"), 1)
      << "the client hears the hit it simulated";

  // The same call on the host's copy does count: 100 - 40 leaves the 60 that the client must see.
  crate.ApplyDamage(40, {1, 0, 0}, 2, 0);
  match.Step(2);
  EXPECT_EQ(copy->HP.Get(), 60);
}

TEST(DamageNetwork, OneShotKillHidesTheObjectAndSpawnsItsBodyOnEveryMachine) {
  DamageMatch match;
  DamageProbe& crate = match.SpawnCrate({1, 0, 0});
  DamageProbe* copy = match.OnClient(crate);
  ASSERT_NE(copy, nullptr);
  crate.ApplyDamage(255, {0, 0, 1}, 5, 0);
  // The kill happens on the host at once; the client learns of it only when the new HP arrives.
  ASSERT_TRUE(match.StepUntil([&] { return copy->HP.Get() == 0; }));
  match.Step(2);
  for (DamageProbe* side : {&crate, copy}) {
    EXPECT_FALSE(side->IsAlive);
    // Child 0 is the "Body" hit zone. The crate template turns DestroyOnDead off, so the root
    // survives the death and can still be examined.
    EXPECT_FALSE(side->gameObject().transform().GetChild(0)->gameObject().activeSelf());
    EXPECT_TRUE(side->AlreadyDead());
    // Exactly one on each machine: the client runs its own death from the change of HP and must
    // not run it twice.
    EXPECT_EQ(side->Killed, 1);
    EXPECT_EQ(side->LastKiller, 5);
  }
  EXPECT_EQ(copy->LastHitByID.Get(), 5);
  EXPECT_EQ(match.host->CountObjects("TestCrateDebris"), 1);
  EXPECT_EQ(match.client->CountObjects("TestCrateDebris"), 1) << "the client's first sight of the change is the kill";
}

TEST(DamageNetwork, LateJoinerSeesTheDeadHiddenWithNoBody) {
  // The match starts without a client, so the crate is dead before anyone joins.
  DamageMatch match(false);
  DamageProbe& crate = match.SpawnCrate();
  crate.ApplyDamage(255, {}, 1, 0);
  match.Step();
  ASSERT_TRUE(match.Join());
  match.Step(2);
  DamageProbe* copy = match.OnClient(crate);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->HP.Get(), 0);
  EXPECT_FALSE(copy->IsAlive);
  EXPECT_FALSE(copy->gameObject().transform().GetChild(0)->gameObject().activeSelf());
  // The joiner receives zero HP as the object's starting state, not as a change, so it hides the
  // crate but spawns no debris.
  EXPECT_EQ(match.client->CountObjects("TestCrateDebris"), 0);
  EXPECT_EQ(copy->Killed, 0) << "the death happened before it joined";
}

TEST(DamageNetwork, OwnerRespawnBringsTheObjectBackEverywhere) {
  DamageMatch match;
  DamageProbe& crate = match.SpawnCrate({0, 0, 0}, match.ClientConnection());
  // The client owns this crate without it being its player object, so the wait expects
  // isLocalPlayer to be false.
  ASSERT_TRUE(match.StepUntil([&] { return match.OnClient(crate) && match.OnClient(crate)->isLocalPlayer() == false; }));
  DamageProbe* copy = match.OnClient(crate);
  crate.Team = 2;
  crate.ApplyDamage(255, {}, 1, 0);
  ASSERT_TRUE(match.StepUntil([&] { return !copy->IsAlive; }));

  // A respawn is due only after the delay; the extra 0.1 s is five frames of margin.
  match.RunFor(DamageManager::kDefaultRespawnDelaySeconds + 0.1f);
  copy->ReSpawn(uint8_t{2}, 0);  // the owning client asks
  // Both sides are awaited because the request travels to the host and the result travels back.
  ASSERT_TRUE(match.StepUntil([&] { return copy->IsAlive && crate.IsAlive; }));
  match.Step(2);
  for (DamageProbe* side : {&crate, copy}) {
    EXPECT_EQ(side->HP.Get(), side->HPmax);
    EXPECT_EQ(side->Team.Get(), 2);
    EXPECT_FALSE(side->AlreadyDead()) << "the next death spawns a new body";
    EXPECT_EQ(side->Respawned, 1);
    // The probe registers a method under the name "Respawn", so this counts the message, while
    // Respawned counts the virtual OnRespawn.
    EXPECT_EQ(side->RespawnMessages, 1) << "\"Respawn\" reaches the object's components";
    EXPECT_TRUE(side->gameObject().transform().GetChild(0)->gameObject().activeSelf());
  }

  // The second life dies again with a body of its own on both machines.
  crate.ApplyDamage(255, {}, 1, 0);
  ASSERT_TRUE(match.StepUntil([&] { return !copy->IsAlive; }));
  // Two bodies, one for each life: the debris of the first death is still there, and the respawn
  // has made the crate ready to spawn another.
  EXPECT_EQ(match.host->CountObjects("TestCrateDebris"), 2);
  EXPECT_EQ(match.client->CountObjects("TestCrateDebris"), 2);

  // The respawn that keeps the team.
  match.RunFor(DamageManager::kDefaultRespawnDelaySeconds + 0.1f);
  // This overload takes no team, so the 2 set before the first death must survive.
  copy->ReSpawn(0);
  ASSERT_TRUE(match.StepUntil([&] { return copy->IsAlive; }));
  EXPECT_EQ(crate.Team.Get(), 2);
}

// A player manager whose only spawn point is far away.
class FarSpawn : public eng::Behaviour, public SpawnPointSource {
 public:
  VK_COMPONENT(FarSpawn)
  glm::vec3 FindASpawnPoint(int spawner) override { return {100.0f + static_cast<float>(spawner), 0, 0}; }
  float RespawnDelaySeconds() const override { return 0.5f; }
};

// The player list, hearing which bodies went away.
class Roster : public eng::Behaviour, public PlayerRoster {
 public:
  VK_COMPONENT(Roster)
  std::vector<int> Removed;
  void RemovePlayer(int netId) override { Removed.push_back(netId); }
};

TEST(DamageNetwork, RespawnMovesOnlyTheLocalPlayerToTheSpawnPoint) {
  // FarSpawn is not among the types the match registers itself, so it is registered here before
  // AddComponent uses it.
  eng::RegisterType<FarSpawn>();
  DamageMatch match;
  match.client->rt.CreateObject("PlayerManager")->AddComponent<FarSpawn>();
  // The host gets a spawn point source as well, so its copy staying in place cannot be put down to
  // having nowhere to go.
  match.host->rt.CreateObject("PlayerManager")->AddComponent<FarSpawn>();
  eng::GameObject* player = nullptr;
  {
    eng::Runtime::Scope scope(match.host->rt);
    player = match.host->rt.Instantiate(CrateTemplate(match.host->rt), {0, 0, 0}, glm::quat(1, 0, 0, 0));
    // Unlike SpawnCrate with an owner, this makes the crate the connection's player object, which
    // is what turns isLocalPlayer true on the client.
    ASSERT_TRUE(match.host->net->AddPlayerForConnection(match.ClientConnection(), *player));
  }
  auto& hostCopy = *player->GetComponent<DamageProbe>();
  ASSERT_TRUE(match.StepUntil([&] { return match.OnClient(hostCopy) && match.OnClient(hostCopy)->isLocalPlayer(); }));
  DamageProbe* mine = match.OnClient(hostCopy);
  hostCopy.ApplyDamage(255, {}, 1, 0);
  ASSERT_TRUE(match.StepUntil([&] { return !mine->IsAlive; }));
  match.RunFor(0.6f);  // the player manager's delay, not the default
  mine->ReSpawn(3);
  ASSERT_TRUE(match.StepUntil([&] { return mine->IsAlive; }));
  // 100 + 3, from the spawner number given to ReSpawn.
  EXPECT_EQ(mine->transform().position(), glm::vec3(103, 0, 0));
  EXPECT_TRUE(match.client->rt.log().Contains("RPC respawn"));
  EXPECT_EQ(hostCopy.transform().position(), glm::vec3(0, 0, 0)) << "the host's copy is not its local player";
}

TEST(DamageNetwork, DestructionRemovesThePlayerOnTheHostUnlessQuitting) {
  eng::RegisterType<Roster>();
  DamageMatch match;
  // Both devices get a roster, so the test can tell a removal on the host from one on the client.
  auto* roster = match.host->rt.CreateObject("Players")->AddComponent<Roster>();
  auto* clientRoster = match.client->rt.CreateObject("Players")->AddComponent<Roster>();
  DamageProbe& player = match.SpawnCrate();
  DamageProbe& prop = match.SpawnCrate();
  player.NetID = 21;
  match.Step(2);
  DamageProbe* copy = match.OnClient(player);
  ASSERT_NE(copy, nullptr);
  // The client's copy is destroyed during the wait below; the reference reports that, where the
  // plain pointer would dangle.
  eng::Ref<DamageProbe> copyRef(copy);
  match.host->rt.Destroy(&player.gameObject());
  match.host->rt.Destroy(&prop.gameObject());  // NetID -1: nobody to remove
  ASSERT_TRUE(match.StepUntil([&] { return !copyRef; }));
  // Comparing the whole list also rules out a second removal of 21 and an entry of -1 for the
  // prop.
  EXPECT_EQ(roster->Removed, std::vector<int>{21});
  EXPECT_TRUE(clientRoster->Removed.empty()) << "the player list is the host's";

  DamageProbe& last = match.SpawnCrate();
  last.NetID = 22;
  // Shutdown has to come before Destroy, so that the object goes away while the runtime is already
  // quitting.
  match.host->rt.Shutdown();
  match.host->rt.Destroy(&last.gameObject());
  // The host is stepped once more so that a removal of 22 would have its chance to appear.
  match.host->rt.Step(kDt);
  EXPECT_EQ(roster->Removed, std::vector<int>{21}) << "quitting: no removal, no destruction notice";
}

}  // namespace
}  // namespace game
