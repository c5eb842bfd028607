#pragma once
// Coins: GiveGold leaves one copy of its coin template where it stands (made by the host in a
// networked game, so every player sees the same coin); Coin rolls its nominal value at start (the
// pick-up pays by the life timer, not by this value). A coin is any object tagged "Coin" with a
// collider; CoinCollector, on the player's body, takes it when they touch. In a networked game the
// local player's device asks the host, which hands each coin out once (the pick-up claim) and removes
// it from every machine; the gold is paid into the asking device's own wallet.
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class GiveGold : public eng::Behaviour {
 public:
  VK_COMPONENT(GiveGold)
  eng::Template CoinPrefab;
  void Awake() override;
  void Start() override;
  static void Describe(auto& t) { t.Field("CoinPrefab", &GiveGold::CoinPrefab); }
};

class Coin : public eng::Behaviour {
 public:
  VK_COMPONENT(Coin)
  int ValorDeOuro = 1;
  void Start() override;
  static void Describe(auto& t) { t.Field("ValorDeOuro", &Coin::ValorDeOuro); }
};

class CoinCollector : public eng::net::NetworkBehaviour, public eng::ContactReceiver {
 public:
  VK_COMPONENT(CoinCollector)
  static constexpr const char* kCoinTag = "Coin";
  // How far from the body the host still believes a touch (the body's place arrives 5 times a second).
  static constexpr float kCoinReach = 4.0f;
  eng::AudioClipAsset CoinSound;

  // Takes `coin` for this body: pays at once in a game without the network, asks the host in a
  // networked one. False when it is no coin (or already taken) or this body is not this device's player.
  bool Collect(eng::GameObject& coin);
  void OnTriggerEnter(eng::Collider& other) override;
  // A body that came into the world on top of a coin (before it was this device's player) takes it too.
  void OnTriggerStay(eng::Collider& other) override;
  void CmdPickupCoin(eng::Ref<eng::GameObject> coin);
  void TargetReciveCoin();

  static void Describe(auto& t) {
    t.Field("CoinSound", &CoinCollector::CoinSound);
    eng::net::Cmd(t, "CmdPickupCoin", &CoinCollector::CmdPickupCoin);
    eng::net::TargetRpc(t, "TargetReciveCoin", &CoinCollector::TargetReciveCoin);
  }

 private:
  void Pay();
  std::vector<eng::Ref<eng::GameObject>> asked_;  // coins this body asked the host for
};

}  // namespace game
