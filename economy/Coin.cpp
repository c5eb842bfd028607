#include "economy/Coin.h"

#include <cmath>

#include "economy/GoldWallet.h"
#include "economy/LocalPlayerBody.h"
#include "economy/ShowGold.h"
#include "engine/physics/Collider.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/KeyValueStore.h"

namespace game {

void GiveGold::Start() {
  if (CoinPrefab) runtime().Instantiate(CoinPrefab, transform().position(), transform().rotation());
}

void Coin::Start() {
  eng::Random& random = runtime().random();
  const float roll = ValorDeOuro >= 1 ? random.Range(1.0f, 3.0f) : random.Range(0.0f, 2.0f);
  ValorDeOuro = static_cast<int>(std::nearbyint(roll));  // halves to even
  if (ValorDeOuro == 0) runtime().Destroy(this);  // the coin itself stays and can still be taken
}

bool CoinCollector::Collect(eng::GameObject& coin) {
  if (!coin.CompareTag(kCoinTag) || !IsThisDevicesPlayer(gameObject())) return false;
  // The coin stops being one at once: a second touch in the same frame finds nothing to take.
  coin.tag = "Untagged";
  eng::KeyValueStore& store = runtime().store();
  const float life = store.GetFloat(LifeTimeKey(store, runtime().scenes().ActiveScene().buildIndex), 0.0f);
  const int amount = CoinValue(life, runtime().random().Range(1.0f, 2.0f));
  EarnGold(store, amount);
  runtime().Destroy(&coin);
  if (auto* source = gameObject().GetComponent<eng::AudioSource>(); source && !CoinSound.empty()) source->PlayOneShot(CoinSound);
  if (eng::GameObject* label = runtime().Find("GoldTexto")) {
    if (auto* display = label->GetComponent<ShowGold>()) display->UpdategoldAnim(amount);
  }
  return true;
}

void CoinCollector::OnTriggerEnter(eng::Collider& other) { Collect(other.gameObject()); }

}  // namespace game
