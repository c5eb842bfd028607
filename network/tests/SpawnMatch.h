#pragma once
// A host and clients on the in-memory network in one small world: registry, game manager, network
// manager with the player connector as each connection's first object, one character preset (the
// test player), the player manager, ground and two spawn points numbered 1 (at x 10) and 0 (at
// x -10), found in that order. Device i plays as "player<i>" from "device-<i>" with key "key-<i>".
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "characters/CharacterSystem.h"
#include "characters/CharacterTypes.h"
#include "core/CharacterManager.h"
#include "core/CoreTypes.h"
#include "core/GameManager.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/testing/LocalMatch.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/store/KeyValueStore.h"
#include "items/ItemTypes.h"
#include "network/NetworkTypes.h"
#include "network/PlayerConnector.h"

namespace game::testing {



struct MatchSetup {
  int clients = 2;
  bool autoSpawn = true;
  std::vector<int> characterIndex = {0, 0, 0};  // per device
  bool enet = false;  // real UDP on loopback instead of the in-memory network
  bool hostDrawsPicture = true;
};

// Runs on every device once its world is loaded: extra objects and modules of a test.
using WorldExtras = std::function<void(eng::Runtime&, int device)>;

inline void RegisterAll() {
  eng::RegisterType<eng::net::NetworkIdentity>();
  eng::RegisterPhysicsTypes();
  eng::RegisterRenderTypes();
  eng::RegisterAudioTypes();
  eng::RegisterAnimTypes();
  RegisterCoreTypes();
  RegisterItemTypes();
  RegisterCharacterTypes();
  RegisterNetworkTypes();
}

// Every device loads the same world: registry, game manager, network manager with the connector as
// the connection's first object, one character preset, the player manager, ground and two spawn
// points numbered 1 and 0 (in that find order).
inline std::unique_ptr<eng::net::testing::LocalMatch> MakeMatch(const MatchSetup& setup, WorldExtras addToWorld = {}) {
  eng::net::testing::LocalMatchOptions o;
  o.clients = setup.clients;
  o.dataDir = VK_DATA_DIR;
  o.echoLevel = std::getenv("VK_TEST_LOG") ? eng::LogLevel::Debug : eng::LogLevel::Off;
  o.dt = 0.02f;
  if (setup.enet) o.transport = eng::net::testing::TransportKind::Enet;
  o.hostDrawsPicture = setup.hostDrawsPicture;
  o.prepare = [setup, addToWorld](eng::Runtime& rt, int device) {
    RegisterAll();
    rt.AddModule<eng::PhysicsWorld>(rt);
    rt.AddModule<eng::Audio>(rt);
    const std::string name = "player" + std::to_string(device);
    rt.store().SetString("user_name", name);
    rt.store().SetFloat("Velocidade", 2.0f);
    rt.store().SetInt("Vida", 100);
    if (!setup.autoSpawn) {
      eng::GameObject* manual = rt.CreateObject("ManualConnector");
      manual->AddComponent<eng::net::NetworkIdentity>();
      manual->AddComponent<PlayerConnector>()->AutoSpawn = false;
      rt.templates().Add("network/ManualConnector", *manual);
      rt.DestroyImmediate(manual);
    }
    const std::string connector = setup.autoSpawn ? "network/PlayerConnector" : "network/ManualConnector";
    using nlohmann::json;
    json objects = {
        {{"name", "Registry"}, {"components", {{{"type", "QuarnelManager"}}}}},
        {{"name", "GameManager"}, {"components", {{{"type", "GameManager"}, {"Team", "red"}}}}},
        {{"name", "GameNetwork"},
         {"components",
          {{{"type", "GameNetwork"}, {"playerPrefab", connector}, {"NetworkSyncObject", "network/NetworkSyncObject"}}}}},
        {{"name", "Characters"},
         {"components",
          {{{"type", "CharacterManager"},
            {"CharacterIndex", setup.characterIndex.at(static_cast<size_t>(device))},
            {"CharacterPresets", {{{"CharacterPrefab", "characters/TestPlayer"}, {"Name", "Survivor"}}}}}}}},
        {{"name", "PlayerManager"}, {"components", {{{"type", "PlayerManager"}, {"SavePlayer", false}}}}},
        {{"name", "Ground"},
         {"position", {0, -0.5, 0}},
         {"components", {{{"type", "BoxCollider"}, {"Size", {200, 1, 200}}}}}},
        {{"name", "Spawn A"}, {"position", {10, 0, 0}}, {"components", {{{"type", "PlayerSpawner"}, {"Index", 1}}}}},
        {{"name", "Spawn B"}, {"position", {-10, 0, 0}}, {"components", {{{"type", "PlayerSpawner"}, {"Index", 0}}}}},
    };
    std::string error;
    EXPECT_TRUE(rt.scenes().LoadSceneFromJson("world", {{"objects", objects}}, &error)) << error;
    auto* game = rt.FindObjectOfType<GameManager>();
    game->UserID = "device-" + std::to_string(device);
    game->CharacterKey = "key-" + std::to_string(device);
    if (addToWorld) addToWorld(rt, device);
  };
  return std::make_unique<eng::net::testing::LocalMatch>(o);
}

// The character this device plays, if it has one yet.
inline CharacterSystem* LocalCharacter(eng::Runtime& rt) {
  for (CharacterSystem* c : rt.FindObjectsOfType<CharacterSystem>()) {
    if (c->isLocalPlayer()) return c;
  }
  return nullptr;
}

}  // namespace game::testing
