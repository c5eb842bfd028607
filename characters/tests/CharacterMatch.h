#pragma once
// A host and a client on the in-memory network in a small world (ground, the test catalogue, a
// storage box), each with its own game manager identity. The host makes player bodies from the test
// player template and hands them to a connection, as the player spawner does.
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "characters/CharacterMotor.h"
#include "characters/CharacterTypes.h"
#include "characters/HumanCharacter.h"
#include "core/CoreTypes.h"
#include "economy/EconomyTypes.h"
#include "core/GameManager.h"
#include "core/Quarnel.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/net/MemoryTransport.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkSystem.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Ui.h"
#include "items/CharacterInventory.h"
#include "items/ItemManager.h"
#include "items/ItemTypes.h"

namespace game::testing {

inline constexpr const char* kPlayerTemplate = "characters/TestPlayer";
// The same body with its damage-ray component.
inline constexpr const char* kShooterTemplate = "characters/TestShooter";
inline constexpr const char* kWorld = "characters_world";
// The first-person player body of the game's world.
inline constexpr const char* kFPSPlayerTemplate = "characters/PlayerSurvivor";
inline constexpr float kFrame = 0.02f;

inline void RegisterCharacterTestTypes() {
  eng::RegisterType<eng::net::NetworkIdentity>();
  eng::RegisterPhysicsTypes();
  eng::RegisterRenderTypes();
  eng::RegisterAudioTypes();
  eng::RegisterAnimTypes();
  eng::ui::RegisterUiTypes();  // the player kinds carry the row template of the items around them
  RegisterCoreTypes();
  RegisterEconomyTypes();  // the player kinds carry their gold
  RegisterItemTypes();
  RegisterCharacterTypes();
}

struct CharacterDevice {
  eng::Runtime rt;
  eng::net::NetworkSystem* net = nullptr;
  eng::Audio* audio = nullptr;
  GameManager* manager = nullptr;

  // `storePath` empty: a store in memory; otherwise that file (a device that restarts keeps it).
  CharacterDevice(eng::net::MemoryNetwork& network, const std::string& userId, const std::string& storePath = "")
      : rt(Options(userId, storePath)) {
    eng::Runtime::Scope scope(rt);
    net = &rt.AddModule<eng::net::NetworkSystem>(rt);
    rt.AddModule<eng::PhysicsWorld>(rt);
    audio = &rt.AddModule<eng::Audio>(rt);
    net->RegisterSpawnable(rt.templates().Find(kPlayerTemplate));
    net->RegisterSpawnable(rt.templates().Find(kShooterTemplate));
    net->RegisterSpawnable(rt.templates().Find(kFPSPlayerTemplate));
    net->SetTransportFactory([&network] { return std::make_unique<eng::net::MemoryTransport>(network); });
    // The bought upgrades every device of a test starts with (a walking speed, a full health bar).
    rt.store().SetFloat("Velocidade", 2.0f);
    rt.store().SetInt("Vida", 100);
    manager = rt.CreateObject("GameManager")->AddComponent<GameManager>();
    manager->UserID = userId;
    Quarnel(rt).gameManager = manager;
  }

  static eng::RuntimeOptions Options(const std::string& name, const std::string& storePath = "") {
    RegisterCharacterTestTypes();
    eng::RuntimeOptions o;
    o.storePath = storePath;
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
  ItemManager* Catalogue() { return Quarnel(rt).itemManager.Get(); }
  CharacterInventory* StorageBox() {
    eng::GameObject* box = rt.Find("Storage Box");
    return box ? box->GetComponent<CharacterInventory>() : nullptr;
  }
};

class CharacterMatch {
  eng::net::MemoryNetwork network_;  // outlives the devices whose transports point into it

 public:
  static constexpr int kPort = 7799;
  std::unique_ptr<CharacterDevice> host, client;

  explicit CharacterMatch(bool withClient = true, const char* world = kWorld, const std::string& hostStore = "") {
    host = std::make_unique<CharacterDevice>(network_, "host-device", hostStore);
    EXPECT_TRUE(host->net->StartHost("host", kPort, 4));
    EXPECT_TRUE(host->net->ServerChangeScene(world));
    Step(3);
    EXPECT_NE(host->Catalogue(), nullptr) << "the world scene did not load";
    if (withClient) Join();
  }

  bool Join() {
    client = std::make_unique<CharacterDevice>(network_, "client-device");
    EXPECT_TRUE(client->net->StartClient("host", kPort));
    bool in = StepUntil([&] { return client->net->clientReady() && host->net->Connections().size() == 2 && client->Catalogue(); });
    EXPECT_TRUE(in);
    return in;
  }
  int ClientConnection() const { return host->net->Connections().back(); }
  // The in-memory network: its latency counts Advance calls, which Step leaves to the test.
  eng::net::MemoryNetwork& network() { return network_; }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      host->rt.Step(kFrame);
      if (client) client->rt.Step(kFrame);
    }
  }
  void RunFor(float seconds) { Step(static_cast<int>(seconds / kFrame + 0.5f)); }
  bool StepUntil(const std::function<bool()>& done, int frames = 300) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }

  // A player body made on the host for `connection` (0: the host's own player), with that device's
  // identity, handed to the connection; returns the host's copy.
  HumanCharacter& SpawnPlayer(int connection, const glm::vec3& position = {0, 0, 0},
                              const char* bodyTemplate = kPlayerTemplate) {
    eng::Runtime::Scope scope(host->rt);
    eng::GameObject* body = host->rt.Instantiate(host->rt.templates().Find(bodyTemplate), position, glm::quat(1, 0, 0, 0));
    auto* character = body->GetComponent<HumanCharacter>();
    character->UserID = connection == 0 ? "host-device" : "client-device";
    character->SetNetID(connection);
    // As the player's connector tells the host: that device's own upgrades, held to the top tier.
    BodyUpgrades bought = ReadDeviceUpgrades((connection == 0 ? host : client)->rt.store());
    HoldToTopTier(bought);
    character->ApplyUpgrades(bought);
    EXPECT_TRUE(host->net->AddPlayerForConnection(connection, *body));
    Step(3);
    return *character;
  }
  // An AI body on the host (no owner, NetID -1).
  HumanCharacter& SpawnAI(const glm::vec3& position = {0, 0, 0}, const char* bodyTemplate = kPlayerTemplate) {
    eng::Runtime::Scope scope(host->rt);
    eng::GameObject* body = host->rt.Instantiate(host->rt.templates().Find(bodyTemplate), position, glm::quat(1, 0, 0, 0));
    body->tag = "Enemy";
    auto* character = body->GetComponent<HumanCharacter>();
    character->Inimigo = true;
    host->net->Spawn(*body);
    Step(3);
    return *character;
  }
  HumanCharacter* OnClient(const HumanCharacter& hostCopy) { return client ? client->Copy<HumanCharacter>(hostCopy) : nullptr; }
};

}  // namespace game::testing
