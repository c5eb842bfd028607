#include "app/LocalPlayerStart.h"

#include <memory>

#include "characters/CharacterSystem.h"
#include "core/GameManager.h"
#include "core/Quarnel.h"
#include "items/CharacterInventory.h"
#include "engine/net/MemoryTransport.h"
#include "engine/net/NetworkSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/store/KeyValueStore.h"

namespace app {

namespace {

// The in-process network of a game alone; it outlives the host's transport into it.
struct SoloNetwork {
  eng::net::MemoryNetwork network;
};

}  // namespace

void LocalPlayerStart::Start() {
  auto* net = runtime().GetModule<eng::net::NetworkSystem>();
  if (!net || !PlayerBody) return;
  if (!net->active()) {
    auto& solo = runtime().State<SoloNetwork>();
    net->SetTransportFactory([&solo] { return std::make_unique<eng::net::MemoryTransport>(solo.network); });
    if (!net->StartHost("local", kPort, 1) || !net->ServerChangeScene(runtime().scenes().ActiveScene().name)) {
      runtime().log().Error("LocalPlayerStart: could not start a game alone");
    }
    return;  // the world comes back under the host, and this runs again there
  }
  if (!net->isServer()) return;
  game::GameManager* manager = game::Quarnel(runtime()).gameManager.Get();
  if (manager && manager->UserID.empty()) manager->UserID = UserID;
  for (game::CharacterSystem* body : runtime().FindObjectsOfType<game::CharacterSystem>()) {
    if (body->NetID.Get() == 0) return;  // the host's player is already in
  }
  // A device that has chosen no skin yet has the first skin's speed and health (the shop writes them).
  if (!runtime().store().HasKey("Velocidade")) runtime().store().SetFloat("Velocidade", StartingSpeed);
  if (!runtime().store().HasKey("Vida")) runtime().store().SetInt("Vida", StartingHealth);
  net->RegisterSpawnable(PlayerBody);
  eng::GameObject* body = runtime().Instantiate(PlayerBody, transform().position(), transform().rotation());
  if (!body) return;
  if (auto* character = body->GetComponent<game::CharacterSystem>()) {
    character->UserID = manager ? manager->UserID : UserID;
    character->SetNetID(0);
  }
  if (!net->AddPlayerForConnection(0, *body)) {
    runtime().log().Error("LocalPlayerStart: the player's body was refused");
    return;
  }
  // What the body wears is published from now on, as a loaded record would start it.
  if (auto* inventory = body->GetComponent<game::CharacterInventory>()) inventory->UpdateInventoryToAll();
}

}  // namespace app
