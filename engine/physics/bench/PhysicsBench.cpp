// Our layers against the libraries underneath, each measured in the same run on the same data.
// Every benchmark reports "ratio" = our time / the raw library's time (the goals: rays 1.2,
// walking characters 1.5, crowd 1.2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/BulletBridge.h"
#include "engine/physics/NavMeshBake.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/Runtime.h"

using namespace eng;
using WallClock = std::chrono::steady_clock;

namespace {

// Times the engine's rays, character steps and crowd against Bullet and Detour called directly.
// Each benchmark builds its scene in a quiet Runtime and gives the library the same data: the rays
// share one Bullet world, while the walkers and the crowd get a second copy built beside the
// first. Inside the loop both sides run one after the other between clock readings, and Report
// turns the two sums into counters. Positions come from Scatter's fixed seed or from an index, so
// both sides and every run see the same scene.
RuntimeOptions Quiet() {
  RuntimeOptions o;
  o.dataDir = VK_DATA_DIR;
  o.echoLevel = LogLevel::Off;
  return o;
}

double Seconds(WallClock::time_point a, WallClock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Takes total seconds and reports milliseconds per iteration: 0.6 s over 3 iterations is 200 ms.
// The benchmark's own time covers both sides together, so only these counters tell them apart.
void Report(benchmark::State& state, double ours, double raw) {
  state.counters["ours_ms"] = ours * 1e3 / static_cast<double>(state.iterations());
  state.counters["raw_ms"] = raw * 1e3 / static_cast<double>(state.iterations());
  state.counters["ratio"] = raw > 0.0 ? ours / raw : 0.0;
}

// A deterministic scatter of numbers in [lo, hi).
struct Scatter {
  uint32_t s = 12345;
  float Next(float lo, float hi) {
    s = s * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, which a float holds exactly. A value of 8388608 is half
    // of 2^24 and lands midway, at 0 for the range -150 to 150.
    return lo + (hi - lo) * static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
  }
};

// ---- 100 000 rays, 8 per shot, through 10 000 colliders ----------------------------------------

void BM_RaysThroughTenThousandColliders(benchmark::State& state) {
  Runtime rt(Quiet());
  Runtime::Scope scope(rt);
  RegisterPhysicsTypes();
  PhysicsWorld& world = rt.AddModule<PhysicsWorld>(rt);
  Scatter rnd;
  for (int i = 0; i < 10000; ++i) {
    GameObject* o = rt.CreateObject("c");
    // Indices 0, 3, 6 and so on, 3334 of the 10 000, go on layer 9, so the scene mixes two layers.
    o->layer = i % 3 == 0 ? 9 : 0;
    o->transform().SetPosition({rnd.Next(-150, 150), rnd.Next(0, 6), rnd.Next(-150, 150)});
    if (i % 2) {
      o->AddComponent<BoxCollider>()->Size = glm::vec3(rnd.Next(0.5f, 2.0f));
    } else {
      o->AddComponent<SphereCollider>()->Radius = rnd.Next(0.3f, 1.0f);
    }
  }
  // Scene changes reach the physics world in a step. Without this one the rays would not find the
  // new colliders, and its cost stays out of the timing.
  rt.Step(0.02f);
  struct Ray {
    glm::vec3 from, dir;
  };
  std::vector<Ray> rays;
  for (int shot = 0; shot < 12500; ++shot) {
    glm::vec3 from(rnd.Next(-140, 140), 1.5f, rnd.Next(-140, 140));
    float yaw = rnd.Next(0, 6.2831f);
    for (int pellet = 0; pellet < 8; ++pellet) {
      // The pellets fan out from -0.2 to 0.15 radians about the yaw, in steps of 0.05, so
      // neighbouring rays run close together as in a real shot.
      float spread = 0.05f * static_cast<float>(pellet - 4);
      rays.push_back({from, glm::normalize(glm::vec3(std::sin(yaw + spread), rnd.Next(-0.05f, 0.05f), std::cos(yaw + spread)))});
    }
  }
  const float range = 60.0f;
  const int mask = kDefaultRaycastLayers;
  // The raw rays go into the very world our layer queries, so both sides search the same colliders
  // and the same tree.
  btDiscreteDynamicsWorld& raw = world.impl().world;
  double ours = 0, base = 0;
  size_t hits = 0, rawHits = 0;
  for (auto _ : state) {
    auto t0 = WallClock::now();
    for (const Ray& r : rays) hits += world.RaycastAll(r.from, r.dir, range, mask).size();
    auto t1 = WallClock::now();
    for (const Ray& r : rays) {
      btVector3 a = physics_detail::ToBt(r.from), b = physics_detail::ToBt(r.from + r.dir * range);
      // Collects every hit along the ray, as RaycastAll does; a closest-hit callback could stop
      // early and make the raw side look cheaper.
      btCollisionWorld::AllHitsRayResultCallback cb(a, b);
      cb.m_collisionFilterMask = mask;
      raw.rayTest(a, b, cb);
      rawHits += static_cast<size_t>(cb.m_collisionObjects.size());
    }
    auto t2 = WallClock::now();
    ours += Seconds(t0, t1);
    base += Seconds(t1, t2);
  }
  // Uses the counts, so the compiler cannot drop the queries as dead work.
  benchmark::DoNotOptimize(hits);
  benchmark::DoNotOptimize(rawHits);
  // Each pass repeats the same rays, so this should stay the same between runs; a change means the
  // queries find something else, not just that they run at another speed.
  state.counters["hits_per_pass"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
  Report(state, ours, base);
}
BENCHMARK(BM_RaysThroughTenThousandColliders)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- a fixed step with 200 walking characters --------------------------------------------------

class Stroller : public Behaviour {
 public:
  VK_COMPONENT(Stroller)
  glm::vec3 Heading{0, 0, 1};
  // Set by the benchmark before the first step; FixedUpdate uses it unchecked.
  CharacterController* cc = nullptr;
  // 0.06 per step of 0.02 s is a walk of 3 m/s, with a small push down to stay on the ground.
  void FixedUpdate() override { cc->Move(Heading * 0.06f + glm::vec3(0, -0.05f, 0)); }
};

constexpr int kWalkers = 200;

// Twenty to a row, 3 apart. The integer division picks the row: walker 25 is column 5 of row 1, at
// x = -15, z = -12.
glm::vec3 WalkerStart(int i) { return {static_cast<float>(i % 20) * 3.0f - 30.0f, 0.0f, static_cast<float>(i / 20) * 3.0f - 15.0f}; }
glm::vec3 WalkerHeading(int i) { return glm::normalize(glm::vec3(std::sin(i * 0.7f), 0, std::cos(i * 0.7f))); }

// The same walk done straight on Bullet: one kinematic capsule per walker, the same three sweeps
// (lift, sideways, settle), and the world stepped once.
struct RawWalkers {
  // Members are built in the order they are declared, so the parts must stand before the world
  // that takes their addresses.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  // Bullet takes half extents: this is the same 100 by 1 by 100 ground the Runtime scene has.
  btBoxShape ground{btVector3(50, 0.5f, 50)};
  btBoxShape crate{btVector3(1, 1, 1)};
  // The height is that of the cylinder alone; with a cap of 0.5 at each end the capsule is 2 tall.
  btCapsuleShape capsule{0.5f, 1.0f};
  // Held by pointer, so the addresses kept by Bullet and by walkers survive the vector's growth.
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  std::vector<btCollisionObject*> walkers;
  std::vector<glm::vec3> headings;

  // Shape and transform are set before the object enters the world, because the world computes its
  // broadphase box from them on entry.
  btCollisionObject* Add(btCollisionShape* shape, const btVector3& at, bool kinematic) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shape);
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    o->setCollisionFlags(kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic) o->setActivationState(DISABLE_DEACTIVATION);
    world.addCollisionObject(o.get());
    objects.push_back(std::move(o));
    return objects.back().get();
  }

  struct Sweep : btCollisionWorld::ClosestConvexResultCallback {
    const btCollisionObject* self;
    Sweep(const btVector3& a, const btVector3& b, const btCollisionObject* s) : ClosestConvexResultCallback(a, b), self(s) {}
    // Replaces Bullet's group test altogether: other walkers block a sweep too, and only the
    // capsule itself is left out, as it would otherwise be hit at its own start.
    bool needsCollision(btBroadphaseProxy* p) const override { return p->m_clientObject != self; }
  };

  btVector3 SweepTo(btCollisionObject* self, const btVector3& from, const btVector3& to) {
    Sweep cb(from, to, self);
    world.convexSweepTest(&capsule, btTransform(btQuaternion::getIdentity(), from),
                          btTransform(btQuaternion::getIdentity(), to), cb, 0.0f);
    // Stops one hundredth of the sweep short of the contact so the next sweep does not start
    // touching. A hit at 0.5 of a 0.65 drop stops at 0.49, about 0.32 down; max keeps an early hit
    // from moving it backwards.
    return cb.hasHit() ? from.lerp(to, std::max(cb.m_closestHitFraction - 0.01f, 0.0f)) : to;
  }

  void Step() {
    for (size_t i = 0; i < walkers.size(); ++i) {
      btCollisionObject* w = walkers[i];
      btVector3 p = w->getWorldTransform().getOrigin();
      p = SweepTo(w, p, p + btVector3(0, 0.3f, 0));
      p = SweepTo(w, p, p + physics_detail::ToBt(headings[i] * 0.06f));
      // Undoes the 0.3 lift and reaches 0.35 further, so a walker also settles onto lower ground.
      p = SweepTo(w, p, p - btVector3(0, 0.35f + 0.3f, 0));
      w->getWorldTransform().setOrigin(p);
      // The transform was changed directly. Without a new broadphase box, the walkers after this
      // one would sweep against its old place.
      world.updateSingleAabb(w);
    }
    // Zero substeps makes Bullet take exactly one step of the length given.
    world.stepSimulation(0.02f, 0, 0.02f);
  }
};

void BM_FixedStepWithTwoHundredWalkers(benchmark::State& state) {
  Runtime rt(Quiet());
  Runtime::Scope scope(rt);
  RegisterPhysicsTypes();
  RegisterType<Stroller>();
  rt.AddModule<PhysicsWorld>(rt);
  GameObject* ground = rt.CreateObject("ground");
  ground->transform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->Size = {100, 1, 100};
  RawWalkers raw;
  raw.Add(&raw.ground, btVector3(0, -0.5f, 0), false);
  Scatter rnd;
  for (int i = 0; i < 40; ++i) {
    glm::vec3 at(rnd.Next(-40, 40), 1, rnd.Next(-40, 40));
    GameObject* c = rt.CreateObject("crate");
    c->transform().SetPosition(at);
    c->AddComponent<BoxCollider>()->Size = glm::vec3(2.0f);
    raw.Add(&raw.crate, physics_detail::ToBt(at), false);
  }
  for (int i = 0; i < kWalkers; ++i) {
    GameObject* w = rt.CreateObject("walker");
    w->transform().SetPosition(WalkerStart(i));
    auto* s = w->AddComponent<Stroller>();
    s->cc = w->AddComponent<CharacterController>();
    s->Heading = WalkerHeading(i);
    // The capsule's origin is its middle, so it goes one metre up to stand on the ground at y = 0.
    raw.walkers.push_back(raw.Add(&raw.capsule, physics_detail::ToBt(WalkerStart(i) + glm::vec3(0, 1, 0)), true));
    raw.headings.push_back(WalkerHeading(i));
  }
  // One untimed step on each side keeps the first-step setup out of the sums and both walks at the
  // same step count.
  rt.Step(0.02f);
  raw.Step();
  double ours = 0, base = 0;
  for (auto _ : state) {
    auto t0 = WallClock::now();
    rt.Step(0.02f);
    auto t1 = WallClock::now();
    raw.Step();
    auto t2 = WallClock::now();
    ours += Seconds(t0, t1);
    base += Seconds(t1, t2);
  }
  Report(state, ours, base);
}
// 200 steps of 0.06 make a walk of at most 12 m each.
BENCHMARK(BM_FixedStepWithTwoHundredWalkers)->Unit(benchmark::kMillisecond)->Iterations(200);

// ---- 200 agents' crowd update ------------------------------------------------------------------

constexpr int kAgents = 200;

glm::vec3 AgentStart(int i) { return {static_cast<float>(i % 20) * 2.0f - 20.0f, 0.0f, static_cast<float>(i / 20) * 2.0f - 25.0f}; }
// The start mirrored through the origin: agent 25 goes from (-10, -23) to (10, 23). All paths
// cross near the middle, which keeps avoidance busy.
glm::vec3 AgentGoal(int i) { return {20.0f - static_cast<float>(i % 20) * 2.0f, 0.0f, 25.0f - static_cast<float>(i / 20) * 2.0f}; }

void BM_CrowdOfTwoHundredAgents(benchmark::State& state) {
  Runtime rt(Quiet());
  Runtime::Scope scope(rt);
  RegisterPhysicsTypes();
  PhysicsWorld& world = rt.AddModule<PhysicsWorld>(rt);
  Navigation& nav = rt.AddModule<Navigation>(rt);
  GameObject* ground = rt.CreateObject("ground");
  ground->transform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->Size = {80, 1, 80};
  for (int i = 0; i < 6; ++i) {
    GameObject* wall = rt.CreateObject("wall");
    // Walls stand 10 apart in x and alternate between z = -5 and 5. Each is 12 long, so they
    // overlap around z = 0 and force the paths to bend.
    wall->transform().SetPosition({static_cast<float>(i) * 10.0f - 25.0f, 1, static_cast<float>(i % 2) * 10.0f - 5.0f});
    wall->AddComponent<BoxCollider>()->Size = {1, 2, 12};
  }
  std::string error;
  if (!nav.BakeNow(&error)) {
    state.SkipWithError(("bake failed: " + error).c_str());
    return;
  }
  std::vector<NavMeshAgent*> agents;
  for (int i = 0; i < kAgents; ++i) {
    GameObject* o = rt.CreateObject("agent");
    o->transform().SetPosition(AgentStart(i));
    agents.push_back(o->AddComponent<NavMeshAgent>());
    agents.back()->SetDestination(AgentGoal(i));
  }

  // The same mesh, and the same agents and goals, straight on Detour.
  WorldTriangles geometry = world.StaticGeometry();
  nav_detail::BakeJob job(nav.settings(), geometry.vertices, geometry.indices);
  // The bake advances piece by piece; a failed step ends the loop as well, and TakeResult then
  // reports it.
  while (!job.finished() && job.Step()) {
  }
  nav_detail::NavImpl raw;
  if (!job.TakeResult(raw)) {
    state.SkipWithError(("raw bake failed: " + job.error).c_str());
    return;
  }
  // Allocated after the last early return, so each path that creates the crowd also reaches
  // dtFreeCrowd.
  dtCrowd* crowd = dtAllocCrowd();
  crowd->init(nav.settings().MaxAgents, std::max(nav.settings().AgentRadius * 4.0f, 1.0f), raw.mesh);
  const float ext[3] = {2, 4, 2};
  for (int i = 0; i < kAgents; ++i) {
    // The braces zero the fields not set here, which leaves the agents on query filter 0, the one
    // used to place their goals below.
    dtCrowdAgentParams p{};
    p.radius = 0.5f;
    p.height = 2.0f;
    p.maxAcceleration = 8.0f;
    p.maxSpeed = 3.5f;
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 3;
    p.separationWeight = 0.5f + 2.5f * 50.0f / 99.0f;
    glm::vec3 s = AgentStart(i), g = AgentGoal(i);
    // Passing &s.x relies on glm storing the three floats side by side. The settings' MaxAgents
    // must leave room for kAgents, as addAgent returns -1 when full.
    int idx = crowd->addAgent(&s.x, &p);
    dtPolyRef ref = 0;
    float nearest[3];
    // Snaps the goal to the mesh within 2 sideways and 4 up or down. If nothing is found, ref
    // stays 0 and the move request is refused.
    crowd->getNavMeshQuery()->findNearestPoly(&g.x, ext, crowd->getFilter(0), &ref, nearest);
    crowd->requestMoveTarget(idx, ref, nearest);
  }
  double ours = 0, base = 0;
  for (auto _ : state) {
    auto t0 = WallClock::now();
    rt.Step(0.02f);
    auto t1 = WallClock::now();
    // Only the crowd is advanced here, while rt.Step also runs the rest of the runtime, so the
    // ratio includes that share.
    crowd->update(0.02f, nullptr);
    auto t2 = WallClock::now();
    ours += Seconds(t0, t1);
    base += Seconds(t1, t2);
  }
  dtFreeCrowd(crowd);
  Report(state, ours, base);
}
// 300 steps are 6 s, at most 21 m at 3.5 m/s; the corner agents have 64 m to go, so they are still
// walking at the end.
BENCHMARK(BM_CrowdOfTwoHundredAgents)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
