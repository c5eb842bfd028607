/*
 * Builds the shopkeeper's panel and keeps the cars behind its offers. Dialog picks the local
 * buyer, clears the old tiles and makes one per offer, passing each tile its index; that same
 * index is what the car methods take. Ownership lives in the key-value store under keys made by
 * CarKey, while the car objects come from CarObject, which SpawnCar and RepairCar share.
 */
#include "economy/NPCStore.h"

#include "characters/CharacterSystem.h"
#include "characters/MouseLock.h"
#include "characters/ZombieDamage.h"
#include "economy/StoreTiles.h"
#include "engine/input/Input.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkSystem.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/KeyValueStore.h"
#include "items/ItemData.h"

namespace game {

CharacterSystem* LocalBuyer(eng::Runtime& rt) {
  auto* net = rt.GetModule<eng::net::NetworkSystem>();
  const bool networked = net && net->active();
  for (CharacterSystem* body : rt.FindObjectsOfType<CharacterSystem>()) {
    // With the network running, identity decides who is local; without it, the body's own IsMine
    // flag does.
    if (networked ? body->isLocalPlayer() : body->IsMine) return body;
  }
  return nullptr;
}

void NPCStore::Awake() {
  // Every device must know the car template for the host's copy to appear on it.
  auto* net = runtime().GetModule<eng::net::NetworkSystem>();
  for (const LojaCarros& car : CarsList) {
    eng::GameObject* prefab = car.CarPrefab.Get();
    // The IsSpawnable test keeps a template used by several offers or stores from being registered
    // twice.
    if (net && prefab && prefab->GetComponent<eng::net::NetworkIdentity>() && !net->IsSpawnable(car.CarPrefab.name)) {
      net->RegisterSpawnable(car.CarPrefab);
    }
  }
}

void NPCStore::ClearCanvas() {
  if (!Canvas) return;
  for (eng::Transform* child : Canvas->transform().children()) runtime().Destroy(&child->gameObject());
}

void NPCStore::CloseStore() {
  if (eng::GameObject* panel = UiNpcStore.Get()) panel->SetActive(false);
  ClearCanvas();
  // Another screen still open (the shopkeeper's other store, say) keeps the pointer for its buttons.
  if (MouseLock::PointerHeld(runtime())) return;
  if (auto* input = runtime().GetModule<eng::Input>()) input->SetPointerLocked(true);
}

namespace {

// A copy of `prefab` under `canvas` at (5, -(h + 5) x i), h the template's height; returns h.
eng::GameObject* PlaceTile(eng::Runtime& rt, const eng::Template& prefab, eng::ui::RectTransform& canvas, size_t i,
                           float& height) {
  eng::GameObject* source = prefab.Get();
  auto* sourceRect = source ? source->GetComponent<eng::ui::RectTransform>() : nullptr;
  // The height comes from the template, so it is known even when the copy cannot be made. A
  // template without a RectTransform counts as 0.
  height = sourceRect ? sourceRect->Height() : 0.0f;
  eng::GameObject* tile = rt.Instantiate(prefab, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), &canvas.transform());
  if (!tile) return nullptr;
  if (auto* rect = tile->GetComponent<eng::ui::RectTransform>()) {
    // With a height of 100, tiles 0, 1 and 2 sit at y = 0, -105 and -210.
    rect->anchoredPosition = {5.0f, -(height + 5.0f) * static_cast<float>(i)};
  }
  tile->transform().SetLocalScale(source->transform().localScale());
  return tile;
}

}  // namespace

void NPCStore::Dialog() {
  eng::Runtime& rt = runtime();
  // The buyer is the body this device plays, never another player's copy tagged the same.
  if (CharacterSystem* mine = LocalBuyer(rt)) Character = mine;
  // This test comes before anything is cleared or opened, so a store without a canvas or item
  // template leaves the panel and the pointer as they were.
  if (!Canvas || !ItemPrefab.Get()) return;
  ClearCanvas();
  if (eng::GameObject* panel = UiNpcStore.Get()) panel->SetActive(true);
  // The tiles are clicked: the pointer leaves the view while the store is open.
  if (auto* input = runtime().GetModule<eng::Input>()) input->SetPointerLocked(false);
  float h = 0.0f;
  for (size_t i = 0; i < ItensList.size(); ++i) {
    eng::GameObject* tile = PlaceTile(rt, ItemPrefab, *Canvas, i, h);
    auto* shown = tile ? tile->GetComponent<GUIItemStore>() : nullptr;
    // A tile that cannot be filled is skipped, but its slot stays used, because both position and
    // offer number come from i.
    if (!shown) continue;
    shown->Fill(*this, static_cast<int>(i));
  }
  // Three tiles of height 100 need 3 x 105 = 315.
  Canvas->SetHeight((h + 5.0f) * static_cast<float>(ItensList.size()));
  if (!CarPrefabUI.Get() || CarsList.empty()) return;
  float hc = 0.0f;
  for (size_t i = 0; i < CarsList.size(); ++i) {
    eng::GameObject* tile = PlaceTile(rt, CarPrefabUI, *Canvas, i, hc);
    auto* shown = tile ? tile->GetComponent<GuiCarStore>() : nullptr;
    if (!shown) continue;
    shown->Fill(*this, static_cast<int>(i));
  }
  Canvas->SetHeight((hc + 5.0f) * static_cast<float>(CarsList.size()));
}

// For a shopkeeper object "Shop" and an offer named "Jeep", the prefix "CarOwned." gives
// "CarOwned.Shop.Jeep". Renaming either one therefore loses the saved record, and two offers with
// the same name in one store share it. The index is not checked here; callers must do that first.
std::string NPCStore::CarKey(const char* prefix, int car) const {
  return std::string(prefix) + gameObject().name + "." + CarsList[static_cast<size_t>(car)].Nome;
}

std::string NPCStore::CarOwner(int car) const {
  if (car < 0 || car >= static_cast<int>(CarsList.size())) return {};
  return runtime().store().GetString(CarKey(kCarOwnerKeyPrefix, car), "");
}

void NPCStore::SetCarOwner(int car, const std::string& userId) {
  if (car < 0 || car >= static_cast<int>(CarsList.size())) return;
  runtime().store().SetString(CarKey(kCarOwnerKeyPrefix, car), userId);
}

bool NPCStore::OwnsCar(int car) const {
  if (car < 0 || car >= static_cast<int>(CarsList.size())) return false;
  // An offer marked Comprou counts as owned without any stored record.
  return CarsList[static_cast<size_t>(car)].Comprou || runtime().store().GetInt(CarKey(kOwnedCarKeyPrefix, car), 0) == 1;
}

void NPCStore::RecordOwnedCar(int car) {
  if (car < 0 || car >= static_cast<int>(CarsList.size())) return;
  runtime().store().SetInt(CarKey(kOwnedCarKeyPrefix, car), 1);
}

// Looks for the car in a fixed order: the one standing in the scene, then the one made earlier,
// and only then, if make is true, a new one at the offer's Position. Returns null for a bad index
// or when a new car is needed but make is false or the template or spot is absent.
eng::GameObject* NPCStore::CarObject(int car, bool make) {
  if (car < 0 || car >= static_cast<int>(CarsList.size())) return nullptr;
  LojaCarros& offer = CarsList[static_cast<size_t>(car)];
  if (eng::GameObject* standing = offer.CarInMap.Get()) return standing;
  if (eng::GameObject* made = madeCars_[car].Get()) return made;
  eng::GameObject* spot = offer.Position.Get();
  if (!make || !offer.CarPrefab.Get() || !spot) return nullptr;
  eng::Runtime& rt = runtime();
  eng::GameObject* made = rt.Instantiate(offer.CarPrefab, spot->transform().position(), spot->transform().rotation());
  if (!made) return nullptr;
  auto* net = rt.GetModule<eng::net::NetworkSystem>();
  // Only the server announces the copy to the network, and only if it carries an identity.
  if (net && net->isServer() && made->GetComponent<eng::net::NetworkIdentity>()) net->Spawn(*made);
  // Remembering the copy makes later calls return this car instead of another one.
  madeCars_[car] = made;
  return made;
}

void NPCStore::SpawnCar(int car) {
  LojaCarros* offer = car >= 0 && car < static_cast<int>(CarsList.size()) ? &CarsList[static_cast<size_t>(car)] : nullptr;
  eng::GameObject* spot = offer ? offer->Position.Get() : nullptr;
  eng::GameObject* object = CarObject(car, true);
  if (!spot || !object) return;
  // A new car already stands here; the move matters for an existing one, which is brought back to
  // the spot with its rotation.
  object->transform().SetPosition(spot->transform().position());
  object->transform().SetRotation(spot->transform().rotation());
}

void NPCStore::RepairCar(int car) {
  if (car < 0 || car >= static_cast<int>(CarsList.size())) return;
  ZombieDamage* life = CarsList[static_cast<size_t>(car)].CarZombieDamage.Get();
  if (!life) {
    // Passing false means a repair never creates a car; an offer with no car yet is left alone.
    if (eng::GameObject* object = CarObject(car, false)) life = object->GetComponentInChildren<ZombieDamage>(true);
  }
  if (life) life->CarLife = life->VidaMax;
}

}  // namespace game
