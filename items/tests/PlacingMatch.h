#pragma once
// A host and clients on the in-memory network in a small world where things are built and trees are
// felled: the registry, the game and network managers with the player connector, the first-person
// player kind, a catalogue of placing items (wall, storage box, trap), the axe and wood, ground that
// is a placing area, a forest of six trees on a terrain, and the scene object save. Clients are
// started one by one, so a test can bring one in late.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "characters/CharacterSystem.h"
#include "characters/CharacterTypes.h"
#include "core/CoreTypes.h"
#include "core/GameManager.h"
#include "core/Quarnel.h"
#include "economy/EconomyTypes.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/testing/LocalMatch.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Terrain.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Ui.h"
#include "items/ItemManager.h"
#include "items/ItemTypes.h"
#include "items/ObjectPlacing.h"
#include "items/TreesManager.h"
#include "network/NetworkTypes.h"

namespace game::testing {

// Catalogue positions of the building world.
enum BuildCatalogue { kWall = 0, kStorageBox = 1, kTrap = 2, kAxe = 3, kWood = 4 };
inline constexpr const char* kBuildWorld = "building_world";
// The forest: six trees in a row at z 10, x from -10 to 10 every 4 m.
inline glm::vec3 TreeSpot(int i) { return {-10.0f + 4.0f * static_cast<float>(i), 0.0f, 10.0f}; }
inline constexpr int kTreeCount = 6;

struct BuildSetup {
  int clients = 1;
  float treeResetTime = 600.0f;
  bool catalogue = true;
  bool autoSave = true;
  bool clearEveryplay = false;
  std::string hostStorePath;
  // Extra scene objects every device loads.
  nlohmann::json extraObjects = nlohmann::json::array();
};

inline void RegisterBuildTypes() {
  eng::RegisterType<eng::net::NetworkIdentity>();
  eng::RegisterPhysicsTypes();
  eng::RegisterRenderTypes();
  eng::RegisterAudioTypes();
  eng::RegisterAnimTypes();
  eng::ui::RegisterUiTypes();  // the player kind carries the row template of the items around it
  RegisterCoreTypes();
  RegisterEconomyTypes();
  RegisterItemTypes();
  RegisterCharacterTypes();
  RegisterNetworkTypes();
}

inline std::unique_ptr<eng::net::testing::LocalMatch> MakeBuildMatch(const BuildSetup& setup) {
  eng::net::testing::LocalMatchOptions o;
  o.clients = setup.clients;
  o.dataDir = VK_DATA_DIR;
  o.echoLevel = std::getenv("VK_TEST_LOG") ? eng::LogLevel::Debug : eng::LogLevel::Off;
  o.dt = 0.02f;
  o.hostStorePath = setup.hostStorePath;
  o.prepare = [setup](eng::Runtime& rt, int device) {
    RegisterBuildTypes();
    rt.AddModule<eng::PhysicsWorld>(rt);
    rt.AddModule<eng::Audio>(rt);
    rt.store().SetString("user_name", "player" + std::to_string(device));
    rt.store().SetFloat("Velocidade", 2.0f);
    rt.store().SetInt("Vida", 100);
    using nlohmann::json;
    json trees = json::array();
    for (int i = 0; i < kTreeCount; ++i) {
      const glm::vec3 at = TreeSpot(i);
      trees.push_back({{"Position", {(at.x + 20.0f) / 40.0f, 0.0f, (at.z + 20.0f) / 40.0f}}, {"PrototypeIndex", 0}});
    }
    json catalogue = {"template:placing/Wall", "template:placing/StorageBox", "template:placing/Trap",
                      "template:gear/Axe", "template:placing/Wood"};
    json objects = {
        {{"name", "Registry"}, {"components", {{{"type", "QuarnelManager"}}}}},
        {{"name", "GameManager"}, {"components", {{{"type", "GameManager"}, {"Team", "red"}}}}},
        {{"name", "GameNetwork"},
         {"components",
          {{{"type", "GameNetwork"}, {"playerPrefab", "network/PlayerConnector"},
            {"NetworkSyncObject", "network/NetworkSyncObject"}}}}},
        {{"name", "Characters"},
         {"components",
          {{{"type", "CharacterManager"},
            {"CharacterPresets", {{{"CharacterPrefab", "characters/PlayerSurvivor"}, {"Name", "Survivor"}}}}}}}},
        {{"name", "PlayerManager"}, {"components", {{{"type", "PlayerManager"}, {"SavePlayer", false}}}}},
        {{"name", "Ground"},
         {"position", {0, -0.5, 0}},
         {"components", {{{"type", "BoxCollider"}, {"Size", {200, 1, 200}}}, {{"type", "PlacingArea"}}}}},
        {{"name", "Spawn A"}, {"position", {2, 0, 0}}, {"components", {{{"type", "PlayerSpawner"}, {"Index", 1}}}}},
        {{"name", "Spawn B"}, {"position", {-2, 0, 0}}, {"components", {{{"type", "PlayerSpawner"}, {"Index", 0}}}}},
        {{"name", "Forest"},
         {"position", {-20, 0, -20}},
         {"components",
          {{{"type", "Terrain"}, {"Size", {40, 10, 40}}, {"TreePrototypes", {"world/Tree"}}, {"TreeInstances", trees}},
           {{"type", "TreesManager"}, {"TreeHP", 200}, {"DropNum", {2}}, {"ChanceDrop", {100}}, {"DropArea", 1.0},
            {"WoodDrop", {"placing/Wood"}}, {"ResetTime", setup.treeResetTime}}}}},
        {{"name", "Scene Save"},
         {"components",
          {{{"type", "SceneSave"}, {"AutoSave", setup.autoSave}, {"SaveInterval", 3}, {"ClearEveryplay", setup.clearEveryplay}}}}},
    };
    if (setup.catalogue) {
      objects.push_back({{"name", "Items"}, {"components", {{{"type", "ItemManager"}, {"ItemsList", catalogue}}}}});
    }
    for (const json& extra : setup.extraObjects) objects.push_back(extra);
    std::string error;
    EXPECT_TRUE(rt.scenes().LoadSceneFromJson(kBuildWorld, {{"objects", objects}}, &error)) << error;
    auto* game = rt.FindObjectOfType<GameManager>();
    game->UserID = "device-" + std::to_string(device);
    game->CharacterKey = "key-" + std::to_string(device);
  };
  return std::make_unique<eng::net::testing::LocalMatch>(o);
}

// The character device i plays, once it has one.
inline CharacterSystem* PlayerOf(eng::Runtime& rt) {
  for (CharacterSystem* c : rt.FindObjectsOfType<CharacterSystem>()) {
    if (c->isLocalPlayer()) return c;
  }
  return nullptr;
}

// The placed objects a device has, with their identity.
inline std::vector<ObjectPlacing*> Placed(eng::Runtime& rt) { return rt.FindObjectsOfType<ObjectPlacing>(); }

// World positions of the trees standing on a device, in its terrain's order.
inline std::vector<glm::vec3> StandingTrees(eng::Runtime& rt) {
  std::vector<glm::vec3> out;
  if (auto* terrain = rt.FindObjectOfType<eng::Terrain>()) {
    for (const eng::TreeInstance& tree : terrain->treeInstances()) out.push_back(terrain->TreeWorldPosition(tree));
  }
  return out;
}

}  // namespace game::testing
