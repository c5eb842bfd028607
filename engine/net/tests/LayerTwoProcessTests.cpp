// Host and client as two processes over ENet on loopback: the client joins, receives its player and
// a crate's state, sends a command, and hears the host's answer.
#include <chrono>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/net/tests/LayerTestTypes.h"

namespace eng::net::layertest {
namespace {

// Wall-clock limit for the child, so that it ends by itself with code 4 or 5 when something never
// arrives.
constexpr double kLimitSeconds = 15.0;

// Searches by asset id because the child cannot know which net id the host gave the crate.
GameObject* FindCrate(Runtime& rt) {
  for (auto& o : rt.objects()) {
    auto* id = o->IsAlive() ? o->GetComponent<NetworkIdentity>() : nullptr;
    if (id && id->spawned() && id->assetId() == "Crate") return o.get();
  }
  return nullptr;
}

// The child: a plain device with its own runtime, joining the parent's host. Exit code 0 = all seen.
int RunClientProcess(uint16_t port) {
  RuntimeOptions ro;
  ro.deviceName = "child";
  ro.echoLevel = LogLevel::Off;
  Runtime rt(ro);
  MakeTemplates(rt);
  rt.AddModule<NetworkSystem>(rt);
  NetworkManager* m;
  {
    Runtime::Scope scope(rt);
    m = rt.CreateObject("NetworkManager")->AddComponent<NetworkManager>();
    m->networkAddress = "127.0.0.1";
    m->networkPort = port;
    m->playerPrefab = rt.templates().Find("Player");
    m->spawnPrefabs = {rt.templates().Find("Crate")};
    if (!m->StartClient()) return 2;
  }
  bool sent = false;
  auto start = std::chrono::steady_clock::now();
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < kLimitSeconds) {
    rt.Step(1.0f / 60.0f);
    // Leaves the parent time to run and answer between the child's frames.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    GameObject* crate = FindCrate(rt);
    Health* player = nullptr;
    for (Health* h : rt.FindObjectsOfType<Health>()) {
      if (h->isLocalPlayer()) player = h;
    }
    // A crate starts at 100 and the host writes 33 after spawning it, so this waits for the
    // variable's new value and not just for the object.
    if (!sent && crate && player && HealthOf(crate)->HP.Get() == 33) {
      player->Command(&Health::CmdSay, "child", 7);
      sent = true;
    }
    // The host passes an empty reference with its call, which the handler writes as "none".
    if (sent && crate && !HealthOf(crate)->heard.empty()) return HealthOf(crate)->heard.front() == "rpc ack none" ? 0 : 3;
  }
  return sent ? 4 : 5;
}

TEST(LayerTwoProcesses, ClientProcessJoinsSyncsAndCommandsOverEnet) {
  testing::LocalMatchOptions o;
  // The match itself has no clients; the forked process is the only one.
  o.clients = 0;
  o.transport = testing::TransportKind::Enet;
  o.prepare = [](Runtime& rt, int) { MakeTemplates(rt); };
  o.playerTemplate = "Player";
  o.spawnTemplates = {"Crate"};
  testing::LocalMatch m(o);
  ASSERT_TRUE(m.StartHost());
  uint16_t port = m.net(0).BoundPort();
  ASSERT_NE(port, 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // _exit keeps the child from returning into the test runner and from running the exit handlers
  // it inherited.
  if (child == 0) _exit(RunClientProcess(port));

  // waitpid gives 0 while the child runs. Once the loop below has collected it the result is -1,
  // so this reads false.
  auto alive = [&] { return waitpid(child, nullptr, WNOHANG) == 0; };
  // Failures are kept in flags until the child has been collected, since an ASSERT here would
  // return and leave it running.
  bool joined = m.StepUntil([&] { return m.net(0).Connections().size() == 2 && m.net(0).PlayerForConnection(m.net(0).Connections()[1]); }, 20000);
  GameObject* crate = joined ? SpawnCrate(m) : nullptr;
  if (crate) HealthOf(crate)->HP = 33;
  GameObject* childPlayer = joined ? m.net(0).PlayerForConnection(m.net(0).Connections()[1]) : nullptr;
  bool commanded = childPlayer && m.StepUntil([&] { return !HealthOf(childPlayer)->heard.empty(); }, 20000);
  // The child's player leaves with the child; keep what it heard.
  std::vector<std::string> heard = commanded ? HealthOf(childPlayer)->heard : std::vector<std::string>{};
  if (commanded) HealthOf(crate)->RpcAll(&Health::RpcShout, "ack", Ref<GameObject>());
  int status = 0;
  for (int i = 0; i < 20000; ++i) {
    pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    // The host must keep stepping while it waits, or its answer would never reach the child.
    m.StepAll();
  }
  if (alive()) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the client process did not finish";
  }
  ASSERT_TRUE(joined);
  ASSERT_TRUE(commanded);
  EXPECT_EQ(heard, std::vector<std::string>{"cmd child 7"});
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no start, 3: wrong answer, 4: no answer, 5: never saw the crate";
}

}  // namespace
}  // namespace eng::net::layertest
