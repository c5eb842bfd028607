#pragma once
// Coins: GiveGold leaves one copy of its coin template where it stands; Coin rolls its nominal
// value at start (the pick-up pays by the life timer, not by this value). A coin is any object
// tagged "Coin" with a collider; CoinCollector, on the player's body, takes it when they touch.
#include "engine/audio/AudioSource.h"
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

class CoinCollector : public eng::Behaviour, public eng::ContactReceiver {
 public:
  VK_COMPONENT(CoinCollector)
  static constexpr const char* kCoinTag = "Coin";
  eng::AudioClipAsset CoinSound;

  // Pays for `coin` once and removes it; false when it is no coin (or already taken) or this body
  // is not this device's player.
  bool Collect(eng::GameObject& coin);
  void OnTriggerEnter(eng::Collider& other) override;

  static void Describe(auto& t) { t.Field("CoinSound", &CoinCollector::CoinSound); }
};

}  // namespace game
