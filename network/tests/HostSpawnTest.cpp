// The host's creation services and the shared networked object, on a host and clients in one process.
#include <gtest/gtest.h>

#include "core/CoreTypes.h"
#include "core/Quarnel.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/SyncVar.h"
#include "engine/net/testing/LocalMatch.h"
#include "items/ItemData.h"
#include "items/ItemTypes.h"
#include "network/GameNetwork.h"
#include "network/NetworkSeams.h"
#include "network/NetworkSyncObject.h"

namespace game {
namespace {

using nlohmann::json;

// A backpack whose contents come from an inventory text.
class TestBackpack : public eng::net::NetworkBehaviour, public BackpackFiller {
 public:
  VK_COMPONENT(TestBackpack)
  std::string contents;
  // Stores the text unchanged on the device where it is called. contents is a plain string, not a
  // SyncVar, so the backpack test reads it from the host's object.
  void SetDropItem(const std::string& backpackdata) override { contents = backpackdata; }
};

// A character body that carries its player's connection number to every device.
class CharacterBody : public eng::net::NetworkBehaviour, public NetIdHolder {
 public:
  VK_COMPONENT(CharacterBody)
  eng::net::SyncVar<int32_t> NetID{-1};
  // Assigning to the SyncVar is what lets the number travel. NetID stays -1 until this is called.
  void SetNetID(int netId) override { NetID = netId; }
  // Names NetID as a synchronised field; the player test reads the connection number from the
  // client's copy.
  static void Describe(auto& t) { eng::net::Sync(t, "NetID", &CharacterBody::NetID, 1u); }
};

// The player manager's part: makes the asked-for character, or none for kind 99.
class TestPlayerMaker : public eng::Behaviour, public PlayerMaker {
 public:
  VK_COMPONENT(TestPlayerMaker)
  std::vector<std::string> asked;
  eng::GameObject* InstantiatePlayer(int connectid, const std::string& userid, const std::string& usename,
                                     const std::string& characterkey, int characterindex, uint8_t team,
                                     int spawnpoint) override {
    // Recorded before the refusal below, so a request for kind 99 is noted too. The order is
    // connection, user id, name, key, kind, team, spawn point.
    asked.push_back(std::to_string(connectid) + " " + userid + " " + usename + " " + characterkey + " " +
                    std::to_string(characterindex) + " " + std::to_string(team) + " " + std::to_string(spawnpoint));
    if (characterindex == 99) return nullptr;
    // Places the body at a fixed point whatever spawn point was asked for, so a test can tell this
    // position from the requested one. It only makes the body; giving it to a connection is left
    // to the caller. glm::quat takes w first, so these numbers mean no rotation.
    return runtime().Instantiate(runtime().templates().Find("TestCharacter"), {1, 0, 2}, glm::quat(1, 0, 0, 0));
  }
};

// Builds an object with a NetworkIdentity and the caller's parts, stores it as a template under
// the given name, then removes the original. Add reads the object, so it must run before the
// destroy; destroying at once leaves no extra object for tests that compare object counts.
void MakeTemplate(eng::Runtime& rt, const std::string& name, auto addParts) {
  eng::GameObject* obj = rt.CreateObject(name);
  obj->AddComponent<eng::net::NetworkIdentity>();
  addParts(*obj);
  rt.templates().Add(name, *obj);
  rt.DestroyImmediate(obj);
}

// Every device loads the same menu: its network manager with the shared object's template and the
// templates the host may create; the host also has the player maker.
std::unique_ptr<eng::net::testing::LocalMatch> MakeMatch(int clients, bool withSyncObject = true) {
  eng::net::testing::LocalMatchOptions o;
  o.clients = clients;
  o.dataDir = VK_DATA_DIR;
  o.echoLevel = eng::LogLevel::Off;
  // Characters must come from RequestSpawnPlayer alone, so that the tests control when one exists
  // and for which connection.
  o.autoCreatePlayer = false;
  // withSyncObject is captured by value, so the callback does not depend on this function's
  // parameter still being alive when it runs.
  o.prepare = [withSyncObject](eng::Runtime& rt, int device) {
    // The types are registered first because the templates and the scene text below use them.
    RegisterCoreTypes();
    RegisterItemTypes();
    eng::RegisterType<TestBackpack>();
    eng::RegisterType<CharacterBody>();
    eng::RegisterType<TestPlayerMaker>();
    MakeTemplate(rt, "TestBackpack", [](eng::GameObject& o) { o.AddComponent<TestBackpack>(); });
    MakeTemplate(rt, "TestCharacter", [](eng::GameObject& o) { o.AddComponent<CharacterBody>(); });
    // Has an identity and nothing else, so it can be spawned but is neither an item nor a
    // backpack. The refusal cases rely on that.
    MakeTemplate(rt, "PlainCrate", [](eng::GameObject&) {});
    // The spawnable list leaves out items/Bandage, which the refusal test uses as a template that
    // exists but may not be spawned.
    json network = {{"type", "GameNetwork"},
                    {"spawnPrefabs", {"items/Ammo", "TestBackpack", "TestCharacter", "PlainCrate"}}};
    if (withSyncObject) network["NetworkSyncObject"] = "network/NetworkSyncObject";
    // In these initialisers a list made up of pairs that start with a string becomes an object and
    // other lists become arrays. The extra braces around a lone component therefore make an array
    // of one.
    json objects = {{{"name", "QuarnelManager"}, {"components", {{{"type", "QuarnelManager"}}}}},
                    {{"name", "GameNetwork"}, {"components", {network}}}};
    if (device == 0) objects.push_back({{"name", "Players"}, {"components", {{{"type", "TestPlayerMaker"}}}}});
    std::string error;
    EXPECT_TRUE(rt.scenes().LoadSceneFromJson("menu", {{"objects", objects}}, &error)) << error;
  };
  return std::make_unique<eng::net::testing::LocalMatch>(o);
}

// The cast is unchecked. It holds because the menu loaded on every device has GameNetwork as its
// network manager.
GameNetwork& Network(eng::net::testing::LocalMatch& m, int device) {
  return static_cast<GameNetwork&>(m.manager(device));
}

size_t SyncObjects(eng::Runtime& rt) { return rt.FindObjectsOfType<NetworkSyncObject>().size(); }

TEST(SharedObject, TheHostMakesItOnceWhenTheFirstConnectionIsReady) {
  for (bool withTemplate : {true, false}) {
    SCOPED_TRACE(withTemplate);
    // Two clients and the host's own connection make three that become ready, hence the three log
    // lines expected below, with or without a template. The object count must still be 1, not one
    // per connection.
    auto match = MakeMatch(2, withTemplate);
    ASSERT_TRUE(match->StartHost());
    match->StepFrames(2);
    EXPECT_EQ(SyncObjects(match->host()), withTemplate ? 1u : 0u) << "the host's own connection was the first";
    ASSERT_TRUE(match->StartClient(1));
    ASSERT_TRUE(match->StartClient(2));
    ASSERT_TRUE(match->StepUntil([&] { return match->AllReady(); }));
    match->StepFrames(5);
    EXPECT_EQ(match->host().log().Count("Server is Initialized!"), 3) << "each connection became ready once";
    for (int i = 0; i < match->deviceCount(); ++i) {
      SCOPED_TRACE(i);
      eng::Runtime::Scope scope(match->device(i));
      EXPECT_EQ(SyncObjects(match->device(i)), withTemplate ? 1u : 0u);
      EXPECT_EQ(NetworkObject<NetworkSyncObject>(match->device(i)) != nullptr, withTemplate);
    }
  }
}

TEST(HostSpawning, AnItemReachesEveryClientWithItsQuantityAndTag) {
  auto match = MakeMatch(1);
  ASSERT_TRUE(match->StartAll());
  eng::Runtime::Scope scope(match->host());
  // The tag comes before the quantity: 3 ends up in NumTag and 25 in Quantity.
  eng::GameObject* drop = Network(*match, 0).RequestSpawnItem(match->host().templates().Find("items/Ammo"), 3, 25,
                                                               {4, 0, -2}, glm::quat(1, 0, 0, 0));
  ASSERT_NE(drop, nullptr);
  // The net id is the same on every device, so it is used to find the client's copy of this
  // object.
  uint32_t id = drop->GetComponent<eng::net::NetworkIdentity>()->netId();
  eng::GameObject* copy = nullptr;
  ASSERT_TRUE(match->StepUntil([&] { return (copy = match->net(1).FindLocalObject(id)) != nullptr; }));
  match->StepFrames(2);
  auto* item = copy->GetComponent<ItemData>();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Quantity.Get(), 25);
  EXPECT_EQ(item->NumTag.Get(), 3);
  EXPECT_EQ(copy->transform().position(), glm::vec3(4, 0, -2));
}

TEST(HostSpawning, ARefusedRequestLeavesNoCopyOnTheHost) {
  // One refused request and the warning it should log. A null logLine means that no particular
  // line is checked.
  struct Case {
    const char* name;
    std::function<eng::GameObject*(GameNetwork&, eng::Templates&)> request;
    const char* logLine;
  };
  const glm::quat r(1, 0, 0, 0);
  const Case cases[] = {
      {"no template", [&](GameNetwork& n, eng::Templates&) { return n.RequestSpawnObject({}, {}, r); }, "no template"},
      {"not spawnable",
       [&](GameNetwork& n, eng::Templates& t) { return n.RequestSpawnObject(t.Find("items/Bandage"), {}, r); },
       "could not be spawned"},
      {"item of none",
       [&](GameNetwork& n, eng::Templates& t) { return n.RequestSpawnItem(t.Find("items/Ammo"), 0, 0, {}, r); },
       "refused a drop of 0"},
      {"item of less than none",
       [&](GameNetwork& n, eng::Templates& t) { return n.RequestSpawnItem(t.Find("items/Ammo"), 0, -4, {}, r); },
       "refused a drop of -4"},
      {"item without item data",
       [&](GameNetwork& n, eng::Templates& t) { return n.RequestSpawnItem(t.Find("PlainCrate"), 0, 1, {}, r); },
       "is not an item"},
      {"backpack that cannot hold contents",
       [&](GameNetwork& n, eng::Templates& t) { return n.RequestSpawnBackpack(t.Find("PlainCrate"), "QN0,1", {}, r); },
       "cannot hold a backpack's contents"},
      {"character the player manager could not make",
       [&](GameNetwork& n, eng::Templates&) { return n.RequestSpawnPlayer({}, 1, "U", "Ana", 99, "K", 0, 0, 1); },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new match, so a warning logged by an earlier case cannot satisfy this one.
    auto match = MakeMatch(1);
    ASSERT_TRUE(match->StartAll());
    eng::Runtime& host = match->host();
    eng::Runtime::Scope scope(host);
    // Lets the shared object appear before counting. If it arrived after the counts were taken, it
    // would look like a copy left by the refused request.
    match->StepFrames(2);
    size_t objects = host.ObjectCount();
    size_t spawned = match->net(0).SpawnedCount();
    EXPECT_EQ(c.request(Network(*match, 0), host.templates()), nullptr);
    if (c.logLine) EXPECT_TRUE(host.log().Contains(c.logLine, eng::LogLevel::Warning));
    // Counts again two frames later, which leaves time for a discarded copy to go and for a
    // mistaken spawn to reach the client. The client's count is compared with the host's count
    // from before the request.
    match->StepFrames(2);
    EXPECT_EQ(host.ObjectCount(), objects);
    EXPECT_EQ(match->net(0).SpawnedCount(), spawned);
    EXPECT_EQ(match->net(1).SpawnedCount(), spawned);
  }
}

TEST(HostSpawning, OnlyTheHostCreates) {
  auto match = MakeMatch(1);
  ASSERT_TRUE(match->StartAll());
  eng::Runtime& client = match->client(1);
  eng::Runtime::Scope scope(client);
  size_t objects = client.ObjectCount();
  // The client has these templates too, so the refusals come from its role and not from a failed
  // lookup. Four requests must give four log lines and no new objects.
  GameNetwork& net = Network(*match, 1);
  const glm::quat r(1, 0, 0, 0);
  EXPECT_EQ(net.RequestSpawnObject(client.templates().Find("PlainCrate"), {}, r), nullptr);
  EXPECT_EQ(net.RequestSpawnItem(client.templates().Find("items/Ammo"), 0, 5, {}, r), nullptr);
  EXPECT_EQ(net.RequestSpawnBackpack(client.templates().Find("TestBackpack"), "", {}, r), nullptr);
  EXPECT_EQ(net.RequestSpawnPlayer({}, 1, "U", "Ana", 0, "K", 0, 0, 1), nullptr);
  EXPECT_EQ(client.log().Count("only the host creates networked objects"), 4);
  EXPECT_EQ(client.ObjectCount(), objects);
}

TEST(HostSpawning, ABackpackIsFilledBeforeItIsSpawned) {
  auto match = MakeMatch(1);
  ASSERT_TRUE(match->StartAll());
  eng::Runtime::Scope scope(match->host());
  // The text holds two entries joined by a bracket; it must arrive whole, with nothing parsed or
  // trimmed on the way.
  eng::GameObject* bag = Network(*match, 0).RequestSpawnBackpack(match->host().templates().Find("TestBackpack"),
                                                                  "QN0,12]QN2,1", {0, 0, 3}, glm::quat(1, 0, 0, 0));
  ASSERT_NE(bag, nullptr);
  EXPECT_EQ(bag->GetComponent<TestBackpack>()->contents, "QN0,12]QN2,1");
  EXPECT_TRUE(bag->GetComponent<eng::net::NetworkIdentity>()->spawned());
  uint32_t id = bag->GetComponent<eng::net::NetworkIdentity>()->netId();
  EXPECT_TRUE(match->StepUntil([&] { return match->net(1).FindLocalObject(id) != nullptr; }));
}

TEST(HostSpawning, APlayerCharacterBecomesItsConnectionsPlayerWithItsNetId) {
  auto match = MakeMatch(1);
  ASSERT_TRUE(match->StartAll());
  eng::Runtime& host = match->host();
  eng::Runtime::Scope scope(host);
  // The host's own connection was made first, so with a single client the last one listed is the
  // client's.
  int conn = match->net(0).Connections().back();
  eng::GameObject* player =
      Network(*match, 0).RequestSpawnPlayer({50, 50, 50}, conn, "5F-1", "Bia", 2, "char-7", 3, 1, conn);
  ASSERT_NE(player, nullptr);
  // The request takes the kind before the key, while the maker takes the key before the kind.
  // Comparing the whole line catches a swap: kind 2, team 3 and spawn point 1 all differ.
  EXPECT_EQ(host.FindObjectOfType<TestPlayerMaker>()->asked,
            (std::vector<std::string>{std::to_string(conn) + " 5F-1 Bia char-7 2 3 1"}));
  EXPECT_TRUE(host.log().Contains("Spawn player " + std::to_string(conn) + " info 2 key char-7"));
  EXPECT_EQ(match->net(0).PlayerForConnection(conn), player);
  EXPECT_EQ(player->transform().position(), glm::vec3(1, 0, 2)) << "the spawn point places it, not the position asked";

  uint32_t id = player->GetComponent<eng::net::NetworkIdentity>()->netId();
  eng::GameObject* mine = nullptr;
  // Waits for the copy to be marked as the local player, not just to exist, since the body can be
  // found before it is known to be the client's own.
  ASSERT_TRUE(match->StepUntil([&] {
    mine = match->net(1).FindLocalObject(id);
    return mine && mine->GetComponent<eng::net::NetworkIdentity>()->isLocalPlayer();
  }));
  EXPECT_EQ(mine->GetComponent<CharacterBody>()->NetID.Get(), conn);

  // A connection that is gone by the time its character is made gets none, and no stray body is left.
  size_t objects = host.ObjectCount();
  // Kind 0 is one the maker does build, so a body exists before the missing connection 42 is
  // noticed. The unchanged object count shows that it was removed again.
  EXPECT_EQ(Network(*match, 0).RequestSpawnPlayer({}, 42, "X", "Gone", 0, "k", 0, 0, 42), nullptr);
  match->StepFrames(2);
  EXPECT_EQ(host.ObjectCount(), objects);
}

}  // namespace
}  // namespace game
