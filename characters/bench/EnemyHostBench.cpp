// A host's frame in a match of four players with 200 zombies hunting them on the navigation crowd,
// against the libraries underneath doing the same scene's work raw: Bullet stepping the same
// static ground with a capsule for every body, and Detour's crowd moving 200 agents toward the
// players. Counters:
//   ratio             the host frame's time over the raw Bullet step plus raw crowd update (goal 1.5)
//   bytes_ratio       bytes a client receives per second over its payload floor (goal 1.5): the
//                     position and heading (16 bytes) of every body at the rate the host sends it
//   client_bytes_s    what one client receives per second
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "characters/AICharacterControllerNav.h"
#include "characters/AIManager.h"
#include "characters/tests/CharacterMatch.h"
#include "engine/net/MemoryTransport.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/NavMeshBake.h"
#include "engine/physics/NavMeshAgent.h"
#include "engine/physics/Navigation.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

using namespace game;
using namespace game::testing;
using Clock = std::chrono::steady_clock;

constexpr int kZombies = 200;
constexpr int kClients = 3;
constexpr int kPort = 7811;
constexpr float kSampleBytes = 16.0f;  // a position and a heading

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

const glm::vec3 kPlayers[] = {{-30, 0, -30}, {30, 0, -30}, {-30, 0, 30}, {30, 0, 30}};

glm::vec3 ZombieStart(int i) { return {static_cast<float>(i % 20) * 4.0f - 38.0f, 0.0f, static_cast<float>(i / 20) * 8.0f - 36.0f}; }

struct Match {
  eng::net::MemoryNetwork network;
  std::unique_ptr<CharacterDevice> host;
  std::vector<std::unique_ptr<CharacterDevice>> clients;
  std::vector<HumanCharacter*> zombies;
  bool ok = true;

  Match() {
    host = std::make_unique<CharacterDevice>(network, "host-device");
    Prepare(*host);
    ok = host->net->StartHost("host", kPort, kClients + 1) && host->net->ServerChangeScene(kWorld);
    Step(3);
    std::string error;
    auto* nav = host->rt.GetModule<eng::Navigation>();
    ok = ok && nav->BakeNow(&error);
    {
      eng::Runtime::Scope scope(host->rt);
      host->rt.CreateObject("AI")->AddComponent<AIManager>();
    }
    for (int c = 0; c < kClients; ++c) {
      clients.push_back(std::make_unique<CharacterDevice>(network, "client-" + std::to_string(c)));
      Prepare(*clients.back());
      ok = ok && clients.back()->net->StartClient("host", kPort);
      for (int i = 0; i < 300 && !clients.back()->net->clientReady(); ++i) Step();
    }
    const std::vector<int> connections = host->net->Connections();
    ok = ok && connections.size() == kClients + 1;
    for (size_t p = 0; ok && p < connections.size(); ++p) {
      eng::Runtime::Scope scope(host->rt);
      eng::GameObject* body = host->rt.Instantiate(host->rt.templates().Find(kPlayerTemplate), kPlayers[p], glm::quat(1, 0, 0, 0));
      auto* character = body->GetComponent<HumanCharacter>();
      character->UserID = p == 0 ? "host-device" : "client-" + std::to_string(p - 1);
      character->SetNetID(connections[p]);
      ok = host->net->AddPlayerForConnection(connections[p], *body);
    }
    for (int i = 0; ok && i < kZombies; ++i) {
      eng::Runtime::Scope scope(host->rt);
      eng::GameObject* body = host->rt.Instantiate(host->rt.templates().Find("characters/TestZombie"), ZombieStart(i),
                                                   glm::quat(1, 0, 0, 0));
      host->net->Spawn(*body);
      zombies.push_back(body->GetComponent<HumanCharacter>());
    }
    Step(100);  // everyone spawned everywhere, the hunt under way
  }

  static void Prepare(CharacterDevice& device) {
    eng::Runtime::Scope scope(device.rt);
    device.net->RegisterSpawnable(device.rt.templates().Find("characters/TestZombie"));
    device.rt.AddModule<eng::Navigation>(device.rt);
  }

  // One frame of every device; returns the host's share of it.
  double Step(int frames = 1) {
    double hostTime = 0;
    for (int f = 0; f < frames; ++f) {
      const auto t0 = Clock::now();
      host->rt.Step(kFrame);
      hostTime += Seconds(t0, Clock::now());
      for (auto& c : clients) c->rt.Step(kFrame);
    }
    return hostTime;
  }

  // Bytes a second the floor asks of one client: every AI body's samples, and the other players'.
  double PayloadFloor() const {
    double bytes = 0;
    for (HumanCharacter* z : zombies) bytes += kSampleBytes * (z->isSeeAround ? z->SendRate : z->FarSendRate);
    bytes += kSampleBytes * 5.0 * kClients;  // the host's and the other clients' players
    return bytes;
  }
};

// The same static ground, a capsule for every body, and 200 crowd agents, straight on the libraries.
struct Raw {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape ground{btVector3(100, 0.5f, 100)};
  btCapsuleShape capsule{0.35f, 1.1f};
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  eng::nav_detail::NavImpl nav;
  dtCrowd* crowd = nullptr;

  bool Build(eng::Runtime& rt) {
    Add(&ground, btVector3(0, -0.5f, 0));
    for (int i = 0; i < kZombies + 4; ++i) Add(&capsule, btVector3(ZombieStart(i % kZombies).x, 0.9f, ZombieStart(i % kZombies).z));
    auto* navigation = rt.GetModule<eng::Navigation>();
    eng::WorldTriangles geometry = rt.GetModule<eng::PhysicsWorld>()->StaticGeometry();
    eng::nav_detail::BakeJob job(navigation->settings(), geometry.vertices, geometry.indices);
    while (!job.finished() && job.Step()) {
    }
    if (!job.TakeResult(nav)) return false;
    crowd = dtAllocCrowd();
    crowd->init(navigation->settings().MaxAgents, std::max(navigation->settings().AgentRadius * 4.0f, 1.0f), nav.mesh);
    const float ext[3] = {2, 4, 2};
    for (int i = 0; i < kZombies; ++i) {
      dtCrowdAgentParams p{};
      p.radius = 0.35f;
      p.height = 1.8f;
      p.maxAcceleration = 20.0f;
      p.maxSpeed = 2.0f;
      p.collisionQueryRange = p.radius * 12.0f;
      p.pathOptimizationRange = p.radius * 30.0f;
      p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                      DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
      p.obstacleAvoidanceType = 3;
      p.separationWeight = 2.0f;
      glm::vec3 s = ZombieStart(i), g = kPlayers[i % 4];
      const int idx = crowd->addAgent(&s.x, &p);
      dtPolyRef ref = 0;
      float nearest[3];
      crowd->getNavMeshQuery()->findNearestPoly(&g.x, ext, crowd->getFilter(0), &ref, nearest);
      crowd->requestMoveTarget(idx, ref, nearest);
    }
    return true;
  }
  // Gives the raw agents the goals the host's agents have now, as often as the host decides.
  void FollowGoals(const std::vector<HumanCharacter*>& zombies) {
    const float ext[3] = {2, 4, 2};
    for (int i = 0; i < kZombies; ++i) {
      auto* agent = zombies[i]->gameObject().GetComponent<eng::NavMeshAgent>();
      if (!agent || !agent->hasPath() || agent->isStopped()) {
        crowd->resetMoveTarget(i);
        continue;
      }
      const glm::vec3 g = agent->destination();
      dtPolyRef ref = 0;
      float nearest[3];
      crowd->getNavMeshQuery()->findNearestPoly(&g.x, ext, crowd->getFilter(0), &ref, nearest);
      if (ref) crowd->requestMoveTarget(i, ref, nearest);
    }
  }
  void Add(btCollisionShape* shape, const btVector3& at) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shape);
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    world.addCollisionObject(o.get());
    objects.push_back(std::move(o));
  }
  // The crowd moves the agents and the bodies follow them, as the host's agents move its zombies.
  void Step() {
    crowd->update(kFrame, nullptr);
    for (int i = 0; i < kZombies; ++i) {
      const float* p = crowd->getAgent(i)->npos;
      btCollisionObject* body = objects[1 + i].get();
      body->getWorldTransform().setOrigin(btVector3(p[0], p[1] + 0.9f, p[2]));
      world.updateSingleAabb(body);
    }
    world.stepSimulation(kFrame, 0, kFrame);
  }
  ~Raw() {
    for (auto& o : objects) world.removeCollisionObject(o.get());
    if (crowd) dtFreeCrowd(crowd);
  }
};

void BM_HostFrameFourPlayersTwoHundredZombies(benchmark::State& state) {
  Match match;
  if (!match.ok) {
    state.SkipWithError("the match did not start");
    return;
  }
  Raw raw;
  if (!raw.Build(match.host->rt)) {
    state.SkipWithError("raw bake failed");
    return;
  }
  raw.Step();
  eng::net::Transport* wire = match.clients[0]->net->transport();
  const uint64_t bytesBefore = wire->Stats().bytesReceived;
  double ours = 0, base = 0;
  int frames = 0;
  for (auto _ : state) {
    ours += match.Step();
    const bool decide = frames % 6 == 0;  // the controllers decide eight times a second
    const auto t0 = Clock::now();
    if (decide) raw.FollowGoals(match.zombies);
    raw.Step();
    base += Seconds(t0, Clock::now());
    ++frames;
  }
  const double simulated = frames * kFrame;
  const double clientBytes = static_cast<double>(wire->Stats().bytesReceived - bytesBefore) / simulated;
  state.counters["ours_ms"] = ours * 1e3 / frames;
  state.counters["raw_ms"] = base * 1e3 / frames;
  state.counters["ratio"] = base > 0 ? ours / base : 0.0;
  state.counters["client_bytes_s"] = clientBytes;
  state.counters["floor_bytes_s"] = match.PayloadFloor();
  state.counters["bytes_ratio"] = clientBytes / match.PayloadFloor();
}
BENCHMARK(BM_HostFrameFourPlayersTwoHundredZombies)->Unit(benchmark::kMillisecond)->Iterations(250);

}  // namespace

BENCHMARK_MAIN();
