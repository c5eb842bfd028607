#pragma once
// A host and (when asked) one client on the in-memory network, in a small world scene, with a
// damageable crate template both sides know. The crate's DamageManager is a DamageProbe, which counts
// the virtual operations the damage model calls, so a test can tell one death from two.
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "characters/CharacterTypes.h"
#include "characters/DamageManager.h"
#include "characters/HitMark.h"
#include "core/CoreTypes.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/net/MemoryTransport.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkSystem.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Render.h"
#include "engine/runtime/Runtime.h"
#include "items/ItemTypes.h"

namespace game::testing {

class DamageProbe : public DamageManager {
 public:
  VK_COMPONENT(DamageProbe)
  int Killed = 0, ThingDead = 0, Respawned = 0, RespawnMessages = 0;
  int LastKiller = -2, LastMe = -2;
  int LastHitAtKill = -2;  // LastHitByID as it stood when OnKilled ran
  std::string LastKillType;

  void OnKilled(int32_t killer, int32_t me, const std::string& killtype) override {
    ++Killed;
    LastHitAtKill = LastHitByID.Get();
    LastKiller = killer;
    LastMe = me;
    LastKillType = killtype;
  }
  void OnThisThingDead() override { ++ThingDead; }
  void OnRespawn() override {
    ++Respawned;
    DamageManager::OnRespawn();
  }
  void Respawn() { ++RespawnMessages; }

  static void Describe(auto& t) {
    DamageManager::Describe(t);
    t.Method("Respawn", &DamageProbe::Respawn);
  }
};

inline constexpr const char* kCrate = "test/ProbeCrate";
inline constexpr const char* kDebris = "characters/TestCrateDebris";
inline constexpr const char* kExplosion = "characters/TestExplosion";
inline constexpr int kPort = 7788;
inline constexpr float kDt = 0.02f;

inline void RegisterDamageTestTypes() {
  eng::RegisterType<eng::net::NetworkIdentity>();
  eng::RegisterPhysicsTypes();
  eng::RegisterRenderTypes();
  eng::RegisterAudioTypes();
  RegisterCoreTypes();
  RegisterItemTypes();
  RegisterCharacterTypes();
  eng::RegisterType<DamageProbe>();
}

// The crate: a root that owns the hit points and a "Body" hit zone with a box collider and a renderer.
inline eng::Template CrateTemplate(eng::Runtime& rt) {
  if (rt.templates().Has(kCrate)) return rt.templates().Find(kCrate);
  eng::GameObject* root = rt.CreateObject("ProbeCrate");
  root->AddComponent<eng::net::NetworkIdentity>();
  root->AddComponent<eng::AudioSource>()->PlayOnAwake = false;
  auto* manager = root->AddComponent<DamageProbe>();
  manager->DeadReplacement = rt.templates().Find(kDebris);
  manager->DestroyOnDead = false;
  manager->SoundPain = {eng::AudioClipAsset{"tone:300:0.1"}, eng::AudioClipAsset{"tone:320:0.1"}};
  eng::GameObject* body = rt.CreateObject("Body", &root->transform());
  body->transform().SetLocalPosition({0, 0.5f, 0});
  body->AddComponent<eng::BoxCollider>();
  body->AddComponent<eng::MeshRenderer>();
  body->AddComponent<HitMark>();
  rt.templates().Add(kCrate, *root);
  rt.DestroyImmediate(root);
  return rt.templates().Find(kCrate);
}

struct Device {
  eng::Runtime rt;
  eng::net::NetworkSystem* net = nullptr;
  eng::Audio* audio = nullptr;

  Device(eng::net::MemoryNetwork& network, const std::string& name) : rt(Options(name)) {
    eng::Runtime::Scope scope(rt);
    net = &rt.AddModule<eng::net::NetworkSystem>(rt);
    rt.AddModule<eng::PhysicsWorld>(rt);
    audio = &rt.AddModule<eng::Audio>(rt);
    net->RegisterSpawnable(CrateTemplate(rt));
    net->RegisterSpawnable(rt.templates().Find(kExplosion));
    net->SetTransportFactory([&network] { return std::make_unique<eng::net::MemoryTransport>(network); });
  }

  static eng::RuntimeOptions Options(const std::string& name) {
    RegisterDamageTestTypes();
    eng::RuntimeOptions o;
    o.dataDir = VK_DATA_DIR;
    o.deviceName = name;
    o.echoLevel = std::getenv("VK_TEST_LOG") ? eng::LogLevel::Debug : eng::LogLevel::Off;
    return o;
  }

  // The copy on this device of a networked object of another device.
  template <class T>
  T* Copy(const eng::Component& other) {
    auto* id = other.gameObject().GetComponent<eng::net::NetworkIdentity>();
    eng::GameObject* obj = id ? net->FindLocalObject(id->netId()) : nullptr;
    return obj ? obj->GetComponent<T>() : nullptr;
  }
  // Live copies made from the template `name`.
  int CountObjects(const std::string& name) const {
    int n = 0;
    for (const auto& obj : rt.objects()) n += (obj->IsAlive() && obj->name == name + "(Clone)") ? 1 : 0;
    return n;
  }
};

class DamageMatch {
  eng::net::MemoryNetwork network_;  // outlives the devices whose transports point into it

 public:
  std::unique_ptr<Device> host, client;

  explicit DamageMatch(bool withClient = true) {
    host = std::make_unique<Device>(network_, "host");
    EXPECT_TRUE(host->net->StartHost("host", kPort, 4));
    EXPECT_TRUE(host->net->ServerChangeScene("characters_test"));
    Step(3);
    EXPECT_EQ(host->rt.scenes().ActiveScene().name, "characters_test");
    if (withClient) Join();
  }

  // A client joins now; true once it is in the scene with every object spawned.
  bool Join() {
    client = std::make_unique<Device>(network_, "client");
    EXPECT_TRUE(client->net->StartClient("host", kPort));
    return StepUntil([&] { return client->net->clientReady() && host->net->Connections().size() == 2; });
  }
  int ClientConnection() const { return host->net->Connections().back(); }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      host->rt.Step(kDt);
      if (client) client->rt.Step(kDt);
    }
  }
  void RunFor(float seconds) { Step(static_cast<int>(seconds / kDt + 0.5f)); }
  bool StepUntil(const std::function<bool()>& done, int frames = 300) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }

  // A crate on the host, spawned on every client; owned by `owner` (-1: the host).
  DamageProbe& SpawnCrate(const glm::vec3& position = {0, 0, 0}, int owner = -1) {
    eng::Runtime::Scope scope(host->rt);
    eng::GameObject* obj = host->rt.Instantiate(CrateTemplate(host->rt), position, glm::quat(1, 0, 0, 0));
    host->net->Spawn(*obj, owner);
    Step(2);  // spawned on the client, components started
    return *obj->GetComponent<DamageProbe>();
  }
  DamageProbe* OnClient(const DamageProbe& hostCopy) { return client ? client->Copy<DamageProbe>(hostCopy) : nullptr; }
};

}  // namespace game::testing
