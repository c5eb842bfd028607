/*
 * Supplies the objects and data the layer's tests run on: templates built in memory, scenes and
 * templates written as JSON files, and helpers that lead from a host object to its copy elsewhere.
 * Both builders register the component types first, since the templates and the files refer to
 * them. Devices are linked by net id alone, so an object must be spawned on the host before CopyOn
 * can find it on a client.
 */
#include "engine/net/tests/LayerTestTypes.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace eng::net::layertest {

void RegisterTestTypes() {
  RegisterLayerTypes();
  RegisterType<Health>();
  RegisterType<Mover>();
}

void MakeTemplates(Runtime& rt) {
  RegisterTestTypes();
  Runtime::Scope scope(rt);
  auto make = [&rt](const std::string& name, bool mover) {
    GameObject* obj = rt.CreateObject(name);
    obj->AddComponent<NetworkIdentity>();
    if (mover) {
      obj->AddComponent<Mover>();
    } else {
      obj->AddComponent<Health>();
    }
    rt.templates().Add(name, *obj);
    // Only the template stays behind; the object it was made from must not linger in the scene.
    rt.DestroyImmediate(obj);
  };
  make("Player", false);
  make("Crate", false);
  make("Body", true);
}

std::string WriteSceneData() {
  RegisterTestTypes();
  namespace fs = std::filesystem;
  // The process id keeps test processes running side by side out of each other's folder.
  fs::path dir = fs::path(::testing::TempDir()) / ("layer_data_" + std::to_string(::getpid()));
  fs::create_directories(dir / "scenes");
  fs::create_directories(dir / "templates");
  auto write = [&](const fs::path& p, const std::string& text) { std::ofstream(dir / p) << text; };
  write("build.json", R"({"scenes": ["lobby", "arena"], "layers": ["Default"]})");
  write("scenes/lobby.json", R"({"objects": [
    {"name": "GameManager", "components": [{"type": "NetworkManager", "onlineScene": "arena",
      "offlineScene": "lobby", "playerPrefab": "Player", "spawnPrefabs": ["Crate"], "maxConnections": 4}]}
  ]})");
  write("scenes/arena.json", R"({"objects": [
    {"name": "Ground"},
    {"name": "Door", "position": [3, 0, 0], "components": [{"type": "NetworkIdentity"}, {"type": "TestHealth", "HP": 70}]},
    {"name": "Spawner", "components": [{"type": "NetworkIdentity", "serverOnly": true}, {"type": "TestHealth"}]}
  ]})");
  // Builds only where the template "HostProp" exists in memory (the host, in the tests that add it).
  write("scenes/hostonly.json", R"({"objects": [{"template": "HostProp"}]})");
  write("templates/Player.json",
        R"({"name": "Player", "components": [{"type": "NetworkIdentity"}, {"type": "TestHealth"}]})");
  // This Crate starts at HP 50, the one from MakeTemplates at 100.
  write("templates/Crate.json",
        R"({"name": "Crate", "components": [{"type": "NetworkIdentity"}, {"type": "TestHealth", "HP": 50}]})");
  return dir.string();
}

// Passes null through, so it can wrap CopyOn directly.
Health* HealthOf(GameObject* obj) { return obj ? obj->GetComponent<Health>() : nullptr; }

GameObject* CopyOn(testing::LocalMatch& m, int device, GameObject* hostObj) {
  if (!hostObj) return nullptr;
  auto* id = hostObj->GetComponent<NetworkIdentity>();
  // A net id of 0 means not spawned, and gives null.
  return id && id->netId() ? m.net(device).FindLocalObject(id->netId()) : nullptr;
}

GameObject* SpawnCrate(testing::LocalMatch& m, const std::string& name) {
  Runtime& rt = m.host();
  Runtime::Scope scope(rt);
  GameObject* obj = rt.Instantiate(rt.templates().Find("Crate"), glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0));
  obj->name = name;
  m.net(0).Spawn(*obj);
  return obj;
}

}  // namespace eng::net::layertest
