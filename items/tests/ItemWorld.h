#pragma once
// A single-player device with the test catalogue loaded, the way a world scene brings it up: the
// catalogue scene, a host that admits only itself, and the registry pointing at the item manager.
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/Quarnel.h"
#include "engine/net/MemoryTransport.h"
#include "engine/net/NetworkSystem.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Ui.h"
#include "items/CharacterInventory.h"
#include "items/ItemData.h"
#include "items/ItemManager.h"
#include "items/ItemTypes.h"

namespace game::testing {

inline nlohmann::json ReadSceneFile(const std::string& name) {
  std::ifstream in(std::string(VK_DATA_DIR) + "/scenes/" + name + ".json");
  return nlohmann::json::parse(in);
}

inline eng::RuntimeOptions TestOptions() {
  eng::RuntimeOptions o;
  o.dataDir = VK_DATA_DIR;
  if (std::getenv("VK_TEST_LOG")) o.echoLevel = eng::LogLevel::Debug;
  return o;
}

// Catalogue positions of the test catalogue (data/scenes/items_test.json).
enum Catalogue { kAmmo = 0, kBandage = 1, kRifle = 2, kPistol = 3, kHelmet = 4 };

class ItemWorld {
  // The network outlives the runtime whose transport points into it: declared first.
  eng::net::MemoryNetwork ownNetwork_;
  eng::net::MemoryNetwork* network_;

 public:
  enum class Role { Solo, Host, Client };
  static constexpr int kPort = 7777;

  eng::Runtime rt;
  eng::Runtime::Scope scope;
  eng::net::NetworkSystem* net = nullptr;
  ItemManager* manager = nullptr;
  CharacterInventory* container = nullptr;

  // A solo world hosts for itself on its own network; a host or client shares `shared`.
  // `screens`: the device also has input and the interface, for the inventory screens.
  explicit ItemWorld(Role role = Role::Solo, eng::net::MemoryNetwork* shared = nullptr, bool screens = false)
      : network_(shared ? shared : &ownNetwork_), rt(TestOptions()), scope(rt) {
    eng::RegisterType<eng::net::NetworkIdentity>();
    RegisterItemTypes();
    if (screens) {
      eng::ui::RegisterUiTypes();
      rt.AddModule<eng::Input>(rt);
      rt.AddModule<eng::ui::Gui>(rt, 1280, 720);
    }
    net = &rt.AddModule<eng::net::NetworkSystem>(rt);
    rt.AddModule<eng::PhysicsWorld>(rt);
    net->RegisterSpawnable(rt.templates().Find("items/Survivor"));
    net->SetTransportFactory([this] { return std::make_unique<eng::net::MemoryTransport>(*network_); });
    if (role == Role::Client) {
      EXPECT_TRUE(net->StartClient("host", kPort));
      return;  // the host tells it which scene to load; Bind() once it is in
    }
    EXPECT_TRUE(net->StartHost("host", kPort, role == Role::Solo ? 1 : 4));
    EXPECT_TRUE(net->ServerChangeScene("items_test"));
    for (int i = 0; i < 10 && !manager; ++i) {
      rt.Step(0.02f);
      Bind();
    }
    EXPECT_NE(manager, nullptr) << "the catalogue scene did not load";
    rt.Step(0.02f);  // the scene's components start
  }

  // Finds the catalogue and the storage box of the loaded scene; false until the scene is in.
  bool Bind() {
    if (rt.scenes().ActiveScene().name != "items_test") return false;
    manager = rt.FindObjectOfType<ItemManager>();
    eng::GameObject* box = rt.Find("Storage Box");
    container = box ? box->GetComponent<CharacterInventory>() : nullptr;
    if (!manager || !container) return false;
    Quarnel(rt).itemManager = manager;
    return true;
  }

  // A body with attachment points and the test starter items; starter items are given only on request.
  CharacterInventory& MakeSurvivor(bool equipStarter = false) {
    eng::GameObject* body = rt.Instantiate(rt.templates().Find("items/Survivor"), {0, 0, 0}, glm::quat(1, 0, 0, 0));
    auto* inv = body->GetComponent<CharacterInventory>();
    inv->EquipStarter = equipStarter;
    // On a host the body is networked and owned by the host's own client, as a player's body is.
    if (net->isServer()) net->Spawn(*body, 0);
    return *inv;
  }

  ItemData* Item(int position) { return manager->GetItem(position); }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) rt.Step(0.02f);
  }
};

}  // namespace game::testing
