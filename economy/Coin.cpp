#include "economy/Coin.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "characters/CharacterSystem.h"
#include "characters/PickupClaims.h"
#include "economy/GoldWallet.h"
#include "economy/LocalPlayerBody.h"
#include "economy/ShowGold.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkSystem.h"
#include "engine/physics/Collider.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/KeyValueStore.h"
#include "items/WorldSpawn.h"

namespace game {

namespace {

bool Networked(const eng::GameObject& obj) {
  auto* id = obj.GetComponent<eng::net::NetworkIdentity>();
  return id && id->spawned();
}

bool NetworkRunning(eng::Runtime& rt) {
  auto* net = rt.GetModule<eng::net::NetworkSystem>();
  return net && net->active();
}

}  // namespace

void GiveGold::Awake() { RegisterWorldTemplate(runtime(), CoinPrefab); }

void GiveGold::Start() {
  if (!CoinPrefab) return;
  if (!NetworkRunning(runtime())) {
    runtime().Instantiate(CoinPrefab, transform().position(), transform().rotation());
    return;
  }
  // The host's coin, the same one on every machine; a client waits for it.
  auto* net = runtime().GetModule<eng::net::NetworkSystem>();
  if (net->isServer()) SpawnObjectCopy(runtime(), CoinPrefab, transform().position());
}

void Coin::Start() {
  eng::Random& random = runtime().random();
  const float roll = ValorDeOuro >= 1 ? random.Range(1.0f, 3.0f) : random.Range(0.0f, 2.0f);
  ValorDeOuro = static_cast<int>(std::nearbyint(roll));  // halves to even
  if (ValorDeOuro == 0) runtime().Destroy(this);  // the coin itself stays and can still be taken
}

bool CoinCollector::Collect(eng::GameObject& coin) {
  if (!coin.CompareTag(kCoinTag) || !IsThisDevicesPlayer(gameObject())) return false;
  if (Networked(gameObject())) {
    // Only a coin every machine knows can be asked for; the host decides who gets it.
    if (!Networked(coin)) return false;
    std::erase_if(asked_, [](const eng::Ref<eng::GameObject>& r) { return !r; });
    for (const auto& r : asked_) {
      if (r.Get() == &coin) return false;  // asked once; the host answers or it is someone else's
    }
    asked_.emplace_back(&coin);
    Command(&CoinCollector::CmdPickupCoin, eng::Ref<eng::GameObject>(&coin));
    return true;
  }
  // The coin stops being one at once: a second touch in the same frame finds nothing to take.
  coin.tag = "Untagged";
  runtime().Destroy(&coin);
  Pay();
  return true;
}

void CoinCollector::OnTriggerEnter(eng::Collider& other) { Collect(other.gameObject()); }

void CoinCollector::OnTriggerStay(eng::Collider& other) { Collect(other.gameObject()); }

void CoinCollector::CmdPickupCoin(eng::Ref<eng::GameObject> coinRef) {
  eng::GameObject* coin = coinRef.Get();
  auto* body = gameObject().GetComponent<CharacterSystem>();
  if (!coin || !body) return;  // gone already (another player took it first)
  std::string why;
  if (!coin->CompareTag(kCoinTag)) {
    why = "\"" + coin->name + "\" is no coin";
  } else if (glm::length(coin->transform().position() - transform().position()) > kCoinReach) {
    why = "\"" + coin->name + "\" is out of reach";
  }
  if (!why.empty()) {
    if (FromRemoteClient()) return (void)Refuse("CmdPickupCoin", why);
    runtime().log().Warning("CmdPickupCoin refused on \"" + gameObject().name + "\": " + why);
    return;
  }
  // Gold always fits, so the coin is this body's for good and leaves the world at once.
  if (!PickupClaims::Of(runtime()).Claim(*coin, *body, "", true)) return;
  const int connection = connectionToClient();
  if (connection >= 0) Target(connection, &CoinCollector::TargetReciveCoin);
  runtime().log().Debug("GivouGold");
  DestroyEverywhere(*coin);
}

void CoinCollector::TargetReciveCoin() {
  if (IsThisDevicesPlayer(gameObject())) Pay();
}

void CoinCollector::Pay() {
  eng::KeyValueStore& store = runtime().store();
  const float life = store.GetFloat(LifeTimeKey(store, runtime().scenes().ActiveScene().buildIndex), 0.0f);
  const int amount = CoinValue(life, runtime().random().Range(1.0f, 2.0f));
  runtime().log().Debug("gold before the coin: " + std::to_string(ReadGold(store)));
  EarnGold(store, amount);
  if (auto* source = gameObject().GetComponent<eng::AudioSource>(); source && !CoinSound.empty()) source->PlayOneShot(CoinSound);
  if (eng::GameObject* label = runtime().Find("GoldTexto")) {
    if (auto* display = label->GetComponent<ShowGold>()) display->UpdategoldAnim(amount);
  }
}

}  // namespace game
