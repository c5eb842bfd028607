// The scene handshake over both transports: the host loads the online scene and tells every client,
// each client loads it and reports ready, and only then receives the networked objects; the offline
// scene comes back when the game stops. The managers come from scene data here.
#include "engine/net/tests/LayerTestTypes.h"

namespace eng::net::layertest {
namespace {

using testing::LocalMatch;
using testing::LocalMatchOptions;
using testing::TransportKind;

class LayerScenes : public ::testing::TestWithParam<TransportKind> {
 protected:
  static LocalMatchOptions Options(int clients) {
    static const std::string data = WriteSceneData();
    LocalMatchOptions o;
    o.clients = clients;
    o.transport = GetParam();
    o.dataDir = data;
    o.prepare = [](Runtime& rt, int) {
      std::string error;
      ASSERT_TRUE(rt.scenes().LoadSceneNow("lobby", &error)) << error;
    };
    return o;
  }
  static GameObject* Named(Runtime& rt, const std::string& name) {
    for (auto& o : rt.objects()) {
      if (o->IsAlive() && o->name == name) return o.get();
    }
    return nullptr;
  }
  static bool AllIn(LocalMatch& m, const std::string& scene) {
    for (int d = 0; d < m.deviceCount(); ++d) {
      if (m.device(d).scenes().ActiveScene().name != scene) return false;
    }
    return true;
  }
};

TEST_P(LayerScenes, ClientsLoadTheOnlineSceneBeforeTheyReceiveObjects) {
  LocalMatch m(Options(2));
  ASSERT_EQ(m.manager(0).onlineScene, "arena") << "the manager comes from the lobby scene";
  ASSERT_TRUE(m.StartHost());
  EXPECT_TRUE(m.net(0).clientLoadingScene());
  ASSERT_TRUE(m.StartClient(1));
  ASSERT_TRUE(m.StartClient(2));
  bool sawLoading[3] = {true, false, false};
  bool objectsWhileLoading = false;
  ASSERT_TRUE(m.StepUntil([&] {
    for (int d = 1; d < 3; ++d) {
      if (m.net(d).clientLoadingScene()) {
        sawLoading[d] = true;
        objectsWhileLoading = objectsWhileLoading || m.net(d).SpawnedCount() > 0;
      }
    }
    return m.AllReady();
  }));
  m.StepFrames(3);
  EXPECT_TRUE(sawLoading[1] && sawLoading[2]);
  EXPECT_FALSE(objectsWhileLoading);
  EXPECT_TRUE(AllIn(m, "arena"));
  EXPECT_TRUE(m.manager(1).gameObject().IsAlive()) << "the manager survives the scene change";

  // The scene's networked door is the same object everywhere; the host-only spawner stays off.
  GameObject* door = Named(m.host(), "Door");
  GameObject* spawner = Named(m.host(), "Spawner");
  ASSERT_TRUE(door && spawner);
  ASSERT_NE(door->GetComponent<NetworkIdentity>()->netId(), 0u);
  EXPECT_NE(spawner->GetComponent<NetworkIdentity>()->netId(), 0u);
  for (int d = 1; d < 3; ++d) {
    GameObject* copy = CopyOn(m, d, door);
    ASSERT_NE(copy, nullptr) << "device " << d;
    EXPECT_EQ(copy, Named(m.device(d), "Door")) << "the scene's own object, not a new one";
    EXPECT_TRUE(copy->activeSelf());
    EXPECT_EQ(HealthOf(copy)->HP.Get(), 70);
    EXPECT_EQ(HealthOf(copy)->startedClient, 1);
    GameObject* clientSpawner = Named(m.device(d), "Spawner");
    ASSERT_NE(clientSpawner, nullptr);
    EXPECT_FALSE(clientSpawner->activeSelf());
    EXPECT_EQ(clientSpawner->GetComponent<NetworkIdentity>()->netId(), 0u);
    EXPECT_EQ(m.net(d).SpawnedCount(), 4u) << "the door and three players";
  }
  HealthOf(door)->HP = 10;
  ASSERT_TRUE(m.StepUntil([&] { return HealthOf(CopyOn(m, 2, door))->HP.Get() == 10; }));
  EXPECT_EQ(HealthOf(CopyOn(m, 2, door))->hookCalls.size(), 1u);

  // Stopping brings the offline scene back everywhere.
  {
    Runtime::Scope scope(m.host());
    m.manager(0).StopHost();
  }
  ASSERT_TRUE(m.StepUntil([&] { return AllIn(m, "lobby") && !m.net(1).active() && !m.net(2).active(); }, 3000));
  EXPECT_FALSE(m.net(0).active());
  for (int d = 0; d < 3; ++d) EXPECT_EQ(m.net(d).counters().TotalDropped(), 0u) << "device " << d;
}

TEST_P(LayerScenes, ChangingSceneMidGameRepeatsTheHandshake) {
  LocalMatch m(Options(2));
  ASSERT_TRUE(m.StartAll());
  m.StepFrames(3);
  {
    Runtime::Scope scope(m.host());
    ASSERT_TRUE(m.manager(0).ServerChangeScene("arena"));
  }
  EXPECT_FALSE(m.net(0).IsReady(m.net(0).Connections().at(1)));
  ASSERT_TRUE(m.StepUntil([&] { return m.AllReady() && m.net(2).SpawnedCount() == 4; }));
  m.StepFrames(3);
  for (int d = 0; d < 3; ++d) {
    EXPECT_EQ(m.net(d).SpawnedCount(), d == 0 ? 5u : 4u) << "device " << d;
    EXPECT_EQ(m.net(d).counters().TotalDropped(), 0u) << "device " << d;
  }
}

TEST_P(LayerScenes, AClientThatCannotBuildTheHostsSceneLeavesInsteadOfWaitingForever) {
  LocalMatchOptions o = Options(1);
  o.prepare = [base = o.prepare](Runtime& rt, int device) {
    base(rt, device);
    if (device != 0) return;
    GameObject* prop = rt.CreateObject("HostProp");
    rt.templates().Add("HostProp", *prop);
    rt.DestroyImmediate(prop);
  };
  LocalMatch m(o);
  ASSERT_TRUE(m.StartAll());
  m.StepFrames(3);
  {
    Runtime::Scope scope(m.host());
    ASSERT_TRUE(m.manager(0).ServerChangeScene("hostonly"));
  }
  ASSERT_TRUE(m.StepUntil([&] { return !m.net(1).active(); }));
  EXPECT_TRUE(m.client(1).log().Contains("scene \"hostonly\" failed to load", LogLevel::Error));
  ASSERT_TRUE(m.StepUntil([&] { return m.net(0).Connections().size() == 1u; })) << "the host sees it go";
  m.StepFrames(3);
  EXPECT_EQ(m.client(1).scenes().ActiveScene().name, "lobby") << "back in the offline scene";
  EXPECT_TRUE(m.net(0).active()) << "the host plays on in the scene it could build";
  EXPECT_EQ(m.host().scenes().ActiveScene().name, "hostonly");
}

// A host restarts its round (the same scene again) while a joining client's Ready for its first
// load is on the way: by its scene's name that Ready looks like one for the new load. The client
// stalls meanwhile, as behind a datagram that waits for its resend, so what the host sent reaches
// it in one go with the scene change. It must still end in the new scene with its objects and its
// player, whether the Ready reached the host before or after the host's own load.
TEST(LayerSceneRestart, AReadyThatCrossedARestartLeavesTheJoiningClientWithItsObjects) {
  static const std::string data = WriteSceneData();
  const struct {
    const char* name;
    int latencySteps;
  } cases[] = {{"the Ready reaches the host before its own load", 0}, {"the Ready reaches it after", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LocalMatchOptions o;
    o.clients = 1;
    o.dataDir = data;
    o.prepare = [](Runtime& rt, int) { ASSERT_TRUE(rt.scenes().LoadSceneNow("lobby")); };
    LocalMatch m(o);
    m.network()->SetLatencySteps(c.latencySteps);
    ASSERT_TRUE(m.StartHost());
    ASSERT_TRUE(m.StepUntil([&] { return !m.net(0).clientLoadingScene(); }));
    ASSERT_TRUE(m.StartClient(1));
    ASSERT_TRUE(m.StepUntil([&] { return m.net(1).clientReady(); }));
    m.StepAll();  // the Ready leaves the client
    {
      Runtime::Scope scope(m.host());
      ASSERT_TRUE(m.manager(0).ServerChangeScene("arena"));
    }
    for (int i = 0; i < 12; ++i) {
      m.host().Step(o.dt);
      m.network()->Advance(o.dt);
    }
    auto door = [](Runtime& rt) -> GameObject* {
      for (auto& obj : rt.objects()) {
        if (obj->IsAlive() && obj->name == "Door") return obj.get();
      }
      return nullptr;
    };
    auto clientHasAll = [&] {
      GameObject* player = m.net(0).PlayerForConnection(m.net(0).Connections().back());
      GameObject* playerCopy = CopyOn(m, 1, player);
      return door(m.client(1)) && CopyOn(m, 1, door(m.host())) == door(m.client(1)) && playerCopy &&
             playerCopy->GetComponent<NetworkIdentity>()->isLocalPlayer();
    };
    EXPECT_TRUE(m.StepUntil(clientHasAll, 600)) << "the client lost the objects the host sent it";
    m.StepFrames(3);
    ASSERT_NE(door(m.client(1)), nullptr);
    EXPECT_TRUE(door(m.client(1))->activeSelf());
    EXPECT_EQ(HealthOf(door(m.client(1)))->HP.Get(), 70);
    EXPECT_TRUE(m.net(1).clientReady());
    EXPECT_EQ(m.net(1).counters().TotalDropped(), 0u);
    EXPECT_EQ(m.net(0).counters().TotalDropped(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Transports, LayerScenes, ::testing::Values(TransportKind::Memory, TransportKind::Enet),
                         [](const auto& info) { return std::string(testing::ToString(info.param)); });

}  // namespace
}  // namespace eng::net::layertest
