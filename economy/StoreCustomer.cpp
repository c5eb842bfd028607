/*
 * Carries a purchase from the buyer's device to the host and back. The Ask methods remember the
 * tile and send a command; the host's Cmd methods check it through CheckedStore and reply with a
 * Target method, which settles payment and tells the tile the outcome. Both purchase commands must
 * answer on every path, since only an answer clears waiting_ and allows the next purchase. Without
 * a spawned network identity the same methods call each other directly, so the answer arrives
 * before the Ask method returns.
 */
#include "economy/StoreCustomer.h"

#include <cmath>

#include "characters/CharacterSystem.h"
#include "core/Quarnel.h"
#include "economy/GoldWallet.h"
#include "economy/NPCStore.h"
#include "economy/ShowGold.h"
#include "economy/StoreTiles.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/KeyValueStore.h"
#include "items/CharacterInventory.h"
#include "items/ItemData.h"
#include "items/ItemManager.h"

namespace game {

namespace {

// Stores travel between devices as the name of the keeper's object, so that name must be the same
// on both sides and lead to one keeper only. An empty name gives no store.
NPCStore* StoreNamed(eng::Runtime& rt, const std::string& name) {
  eng::GameObject* keeper = name.empty() ? nullptr : rt.Find(name);
  return keeper ? keeper->GetComponent<NPCStore>() : nullptr;
}

void ShowGoldSpent(eng::Runtime& rt, int price) {
  if (eng::GameObject* label = rt.Find("GoldTexto")) {
    if (auto* display = label->GetComponent<ShowGold>()) display->UpdategoldAnim(-price);
  }
}

}  // namespace

// An identity that exists but has not been spawned counts as not networked, and the steps then run
// as plain calls.
bool StoreCustomer::Networked() const {
  eng::net::NetworkIdentity* id = identity();
  return id && id->spawned();
}

// Without the network layer the body is the host's own and every step runs here.
template <class... P, class... A>
void StoreCustomer::Answer(void (StoreCustomer::*handler)(P...), A&&... args) {
  if (Networked()) {
    // A negative connection number is replaced by 0 as the target of the answer.
    Target(connectionToClient() < 0 ? 0 : connectionToClient(), handler, std::forward<A>(args)...);
  } else {
    (this->*handler)(std::forward<A>(args)...);
  }
}

// The string under which a car's owner is recorded and later compared. Without a user id it
// becomes, for example, "connection 3". Purchase and service must get the same string, or the
// owner would be refused.
std::string StoreCustomer::BuyerId() const {
  auto* body = gameObject().GetComponent<CharacterSystem>();
  const std::string id = body ? body->UserID.Get() : std::string();
  return id.empty() ? "connection " + std::to_string(connectionToClient()) : id;
}

// ---- the buyer's device -----------------------------------------------------------------------------

bool StoreCustomer::AskItem(GUIItemStore& tile) {
  NPCStore* store = tile.store.Get();
  if (waiting_ || !store) return false;
  // The flag and the tile must be set before the request goes out. In the direct case the answer
  // runs inside CmdBuyItem and clears both; setting them afterwards would leave the body waiting
  // with no answer to come.
  waiting_ = true;
  itemTile_ = &tile;
  if (Networked()) {
    Command(&StoreCustomer::CmdBuyItem, store->gameObject().name, int32_t{tile.offer});
  } else {
    CmdBuyItem(store->gameObject().name, tile.offer);
  }
  // True means that the request was made, not that the item was sold; the outcome reaches the tile
  // through Sold.
  return true;
}

bool StoreCustomer::AskCar(GuiCarStore& tile) {
  NPCStore* store = tile.store.Get();
  if (waiting_ || !store) return false;
  waiting_ = true;
  carTile_ = &tile;
  if (Networked()) {
    Command(&StoreCustomer::CmdBuyCar, store->gameObject().name, int32_t{tile.offer});
  } else {
    CmdBuyCar(store->gameObject().name, tile.offer);
  }
  return true;
}

// Neither tests nor sets waiting_, because the host sends no answer to a service request. It can
// therefore be asked for while a purchase is pending.
void StoreCustomer::AskCarService(NPCStore& store, int car, bool repair) {
  if (Networked()) {
    Command(&StoreCustomer::CmdCarService, store.gameObject().name, int32_t{car}, repair);
  } else {
    CmdCarService(store.gameObject().name, car, repair);
  }
}

void StoreCustomer::TargetItemSold(std::string storeName, int offer, int itemIndex, int amount, int price) {
  // The waiting state is cleared before anything can fail, and the tile is held in a local, so
  // every exit below can still report to it.
  waiting_ = false;
  GUIItemStore* tile = itemTile_.Get();
  itemTile_ = nullptr;
  (void)storeName;
  (void)offer;
  eng::Runtime& rt = runtime();
  auto* body = gameObject().GetComponent<CharacterSystem>();
  CharacterInventory* inventory = body ? body->inventory.Get() : nullptr;
  ItemManager* catalogue = FindAndKeep(rt, Quarnel(rt).itemManager);
  ItemData* item = catalogue ? catalogue->GetItem(itemIndex) : nullptr;
  // The item goes in before any gold is taken, so a full inventory costs nothing. A missing body,
  // inventory, catalogue or item, or an amount below 1, takes the same unpaid exit.
  Slot added = inventory && item && amount > 0 ? inventory->AddItemByItemData(item, amount, item->NumTag.Get(), 0) : nullptr;
  if (!added) {
    // Filled up since the tile looked: the item did not go in, so nothing is paid.
    rt.log().Info("store: the inventory had no room; nothing was paid");
    if (tile) tile->Sold(false);
    return;
  }
  if (!SpendGold(rt.store(), price)) {
    // The wallet fell below the price while the answer was on its way: the item goes back.
    inventory->RemoveItemByCollector(added, amount);
    rt.log().Warning("store: not enough gold any more; the item was handed back");
    if (tile) tile->Sold(false);
    return;
  }
  ShowGoldSpent(rt, price);
  if (tile) tile->Sold(true);
}

void StoreCustomer::TargetCarSold(std::string storeName, int car, int price) {
  waiting_ = false;
  GuiCarStore* tile = carTile_.Get();
  carTile_ = nullptr;
  eng::Runtime& rt = runtime();
  NPCStore* store = StoreNamed(rt, storeName);
  if (!SpendGold(rt.store(), price)) rt.log().Warning("store: the car was handed over, but the wallet no longer covers it");
  else ShowGoldSpent(rt, price);
  // The host has recorded the new owner before it answers, so the mark on this device follows
  // whatever the payment gave. It is skipped only when no store of that name is found here.
  if (store) store->RecordOwnedCar(car);
  if (tile) tile->Sold(true);
}

void StoreCustomer::TargetNotSold(std::string storeName, int offer, std::string why) {
  (void)storeName;
  (void)offer;
  waiting_ = false;
  runtime().log().Info("store: not sold: " + why);
  // One answer serves both kinds of purchase. As waiting_ lets just one be pending, at most one of
  // the two tiles is set.
  if (GUIItemStore* tile = itemTile_.Get()) tile->Sold(false);
  if (GuiCarStore* tile = carTile_.Get()) tile->Sold(false);
  itemTile_ = nullptr;
  carTile_ = nullptr;
}

// ---- the host -----------------------------------------------------------------------------------------

NPCStore* StoreCustomer::CheckedStore(const char* command, const std::string& name) {
  eng::Runtime& rt = runtime();
  auto refuse = [&](const std::string& why) -> NPCStore* {
    // The host's own player is trusted like every host-side call; a remote one is counted.
    if (FromRemoteClient()) Refuse(command, why);
    else rt.log().Warning(std::string("store: ") + command + " refused: " + why);
    return nullptr;
  };
  // The pace is tested first, so a request that comes too soon costs no search for the store. One
  // gate serves item purchases, car purchases and services together: with a period of 0.25, about
  // four requests a second in all.
  if (!requests_.Allow(rt.time().time, kRequestPeriod)) return refuse("asked faster than a player can");
  NPCStore* store = StoreNamed(rt, name);
  if (!store) return refuse("no store named \"" + name + "\"");
  auto* body = gameObject().GetComponent<CharacterSystem>();
  // The distance is measured from the body's position on the host; the request carries no position
  // of its own.
  if (!body || !body->IsAlive) return refuse("the body is not alive");
  const float distance = glm::length(body->transform().position() - store->transform().position());
  // Written as a negated comparison so that a distance that is not a number is refused as well; a
  // plain "greater than" test would let it pass.
  if (!(distance <= NPCStore::kSellReach)) return refuse("the body is " + std::to_string(distance) + " m from the store");
  return store;
}

// The request supplies only a store name and a position in the list. A refusal by CheckedStore
// does not return early: the null store falls through to the "not for sale" answer, which releases
// the waiting buyer.
void StoreCustomer::CmdBuyItem(std::string storeName, int offer) {
  NPCStore* store = CheckedStore("CmdBuyItem", storeName);
  if (store && (offer < 0 || offer >= static_cast<int>(store->ItensList.size()))) {
    if (FromRemoteClient()) Refuse("CmdBuyItem", "no item offer " + std::to_string(offer));
    store = nullptr;
  }
  const LojaItens* entry = store ? &store->ItensList[static_cast<size_t>(offer)] : nullptr;
  ItemData* item = entry ? entry->ItemData.Get() : nullptr;
  ItemManager* catalogue = FindAndKeep(runtime(), Quarnel(runtime()).itemManager);
  // The item is sent as its catalogue index, which TargetItemSold looks up in its own catalogue,
  // so both sides need the same order. An item missing from the catalogue gives -1 and is not
  // sold.
  const int index = item && catalogue ? catalogue->GetItemIndexByItemData(item) : -1;
  if (!entry || index < 0 || entry->Amount < 1 || entry->Price < 0) {
    Answer(&StoreCustomer::TargetNotSold, storeName, int32_t{offer}, std::string("not for sale"));
    return;
  }
  // The host's own offer decides what is handed over and what it costs.
  Answer(&StoreCustomer::TargetItemSold, storeName, int32_t{offer}, int32_t{index}, int32_t{entry->Amount},
         int32_t{entry->Price});
}

void StoreCustomer::CmdBuyCar(std::string storeName, int car) {
  NPCStore* store = CheckedStore("CmdBuyCar", storeName);
  if (store && (car < 0 || car >= static_cast<int>(store->CarsList.size()))) {
    if (FromRemoteClient()) Refuse("CmdBuyCar", "no car offer " + std::to_string(car));
    store = nullptr;
  }
  // The store is tested first, and a store that is still set here has a valid index, so reading
  // the price is within the list.
  if (!store || store->CarsList[static_cast<size_t>(car)].Price < 0) {
    Answer(&StoreCustomer::TargetNotSold, storeName, int32_t{car}, std::string("not for sale"));
    return;
  }
  const std::string owner = store->CarOwner(car);
  if (!owner.empty()) {
    // Its owner's screen offers no second purchase; another player's may still show the offer.
    if (owner == BuyerId() && FromRemoteClient()) Refuse("CmdBuyCar", "the car is already this player's");
    Answer(&StoreCustomer::TargetNotSold, storeName, int32_t{car}, std::string("the car is already owned"));
    return;
  }
  // The owner is set before the answer goes out, so another player's request handled afterwards
  // finds the car taken.
  store->SetCarOwner(car, BuyerId());
  Answer(&StoreCustomer::TargetCarSold, storeName, int32_t{car}, int32_t{store->CarsList[static_cast<size_t>(car)].Price});
}

void StoreCustomer::CmdCarService(std::string storeName, int car, bool repair) {
  const char* command = "CmdCarService";
  NPCStore* store = CheckedStore(command, storeName);
  // A refusal just ends here, as the asking device is not waiting for an answer.
  if (!store) return;
  const std::string owner = store->CarOwner(car);
  if (owner.empty()) {
    // A device may carry its mark of a car bought from another host: not this host's to serve.
    runtime().log().Info("store: car offer " + std::to_string(car) + " has no owner on this host");
    return;
  }
  // The stored owner must equal the id worked out for the caller now; a mismatch is reported only
  // for a remote client, and neither repair nor spawn is run.
  if (owner != BuyerId()) {
    if (FromRemoteClient()) Refuse(command, "car offer " + std::to_string(car) + " is another player's");
    return;
  }
  if (repair) {
    store->RepairCar(car);
  } else {
    store->SpawnCar(car);
  }
}

}  // namespace game
