/*
 * Keeps a container's inventory, its stored text and the copies on clients in step. On the
 * deciding host, Start loads the inventory, and Update notices a changed UpdateCount and calls
 * SaveStock, which publishes DataText and then writes the store. Elsewhere DataText flows the
 * other way, through GetUpdateStock into the local inventory. Opening starts in Pickup on the
 * server and continues in PickUpStock on the user's device; both remember the user in
 * characterTemp, which Update watches until OnExit undoes the links.
 */
#include "items/ItemStocker.h"

#include <glm/geometric.hpp>

#include "characters/CharacterSystem.h"
#include "core/Quarnel.h"
#include "engine/runtime/Routine.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/store/KeyValueStore.h"
#include "items/CharacterInventory.h"
#include "items/ContainerAccess.h"
#include "items/InventoryText.h"
#include "items/ObjectPlacing.h"
#include "items/PlayerHUDCanvas.h"
#include "items/InventoryScreen.h"
#include "items/WorldSpawn.h"

namespace game {

namespace {

eng::Routine DestroyLater(ItemStocker& stocker, float delay);

}  // namespace

void ItemStocker::Start() {
  inventory = gameObject().GetComponent<CharacterInventory>();
  placing = gameObject().GetComponent<ObjectPlacing>();
  // The placed object's id replaces the configured StockID even when it is empty, and an empty id
  // means the store is neither read nor written.
  if (placing) StockID = placing->ItemUID.Get();
  runtime().log().Debug("DATATEXT" + (Stored() ? runtime().store().GetString(StockID) : std::string()));
  if (DecidesWorld(runtime())) LoadStock();
}

void ItemStocker::LoadStock() {
  CharacterInventory* inv = inventory.Get();
  if (!inv) {
    stockLoaded = true;
    return;
  }
  eng::KeyValueStore& store = runtime().store();
  if (Stored() && store.HasKey(StockID)) {
    const std::string text = store.GetString(StockID);
    // A trial read before the inventory is touched, so text that fails it never reaches
    // SetItemsFromText.
    if (ReadInventoryText(text, 4, [](std::string_view) { return true; })) {
      inv->SetItemsFromText(text);
    } else {
      // Kept aside, so the next save does not bury what a later version might still read.
      runtime().log().Warning("container \"" + StockID + "\": the stored contents cannot be read; kept under \"" +
                              StockID + ".unreadable\"");
      store.SetString(StockID + ".unreadable", text);
      if (AddStarterItem) inv->SetupStarterItem();
    }
  } else if (AddStarterItem) {
    // Only a container with nothing stored gets its starter items: they would wipe what was kept.
    inv->SetupStarterItem();
  }
  // Set last, because Update saves only once this is true; saving earlier could overwrite the
  // stored contents with an inventory not yet filled.
  stockLoaded = true;
}

void ItemStocker::SaveStock() {
  CharacterInventory* inv = inventory.Get();
  if (!inv) return;
  // Publishing comes before the Stored() test, so clients also receive the contents of a container
  // that is not kept in the store.
  UpdateStock();
  if (!Stored()) return;
  eng::KeyValueStore& store = runtime().store();
  if (store.HasKey(StockID) && store.GetString(StockID) == DataText.Get()) return;
  store.SetString(StockID, DataText.Get());
  ++storeWrites_;
}

void ItemStocker::UpdateStock() {
  CharacterInventory* inv = inventory.Get();
  if (!inv) return;
  const std::string text = inv->GetItemDataText();
  if (text != DataText.Get()) DataText = text;
}

void ItemStocker::OnStockChanged(std::string datatext) {
  // The host's own contents are the truth; loading its own text back would only count another change.
  if (DecidesWorld(runtime())) return;
  // DataText must hold the new text first, since GetUpdateStock reads it from there and not from
  // the argument.
  DataText = datatext;
  GetUpdateStock();
}

void ItemStocker::GetUpdateStock() {
  if (DecidesWorld(runtime())) return;
  CharacterInventory* inv = inventory.Get();
  if (!inv) return;
  inv->SetItemsFromText(DataText.Get());
  // Remembers what was loaded; without this Update would see a difference and reload the inventory
  // on every pass.
  loadedText_ = DataText.Get();
}

void ItemStocker::OpenStock() { GetUpdateStock(); }

void ItemStocker::Pickup(eng::Ref<eng::GameObject> character) {
  eng::GameObject* body = character.Get();
  auto* user = body ? body->GetComponent<CharacterSystem>() : nullptr;
  if (!user || !isServer()) return;
  characterTemp = user;
  body->SendMessage("PickupStockCallback", eng::Ref<eng::GameObject>(&gameObject()));
}

void ItemStocker::PickUpStock(CharacterSystem& character) {
  if (character.IsMine || character.isLocalPlayer()) {
    if (CharacterInventory* own = character.inventory.Get()) own->PeerTrade = inventory;
    // Loads the host's latest text before the screen opens; on the host itself this returns at
    // once.
    GetUpdateStock();
    if (InventoryScreen* screen = InventoryScreen::Of(runtime()); screen && inventory) {
      screen->OpenSecondInventory(inventory.Get(), "Stock");
    }
  }
  characterTemp = &character;
}

void ItemStocker::OnExit() {
  CharacterSystem* user = characterTemp.Get();
  CharacterInventory* own = user ? user->inventory.Get() : nullptr;
  // Links are cleared only while they still point at this container, so a trade the user has since
  // begun elsewhere survives. The access check below follows the same rule.
  if (own && own->PeerTrade.Get() == inventory.Get()) own->PeerTrade = nullptr;
  if (isServer()) {
    if (CharacterInventory* inv = inventory.Get(); inv && own && inv->PeerTrade.Get() == own) inv->PeerTrade = nullptr;
    const int connection = user ? user->OwnerConnection() : -1;
    ContainerAccess& access = ContainerAccess::Of(runtime());
    if (connection >= 0 && inventory && access.OpenedBy(connection) == inventory.Get()) access.Close(connection);
  }
  if (user && (user->IsMine || user->isLocalPlayer())) {
    if (InventoryScreen* screen = InventoryScreen::Of(runtime())) screen->CloseSecondInventory();
  }
  // Ends the distance check in Update, which would otherwise call OnExit again on each pass.
  characterTemp = nullptr;
}

void ItemStocker::GetInfo() {
  if (PlayerHUDCanvas* hud = FindAndKeep<PlayerHUDCanvas>(runtime(), Quarnel(runtime()).Hud)) {
    hud->ShowInfo(ActiveText, transform().position());
  }
}

void ItemStocker::Update() {
  CharacterInventory* inv = inventory.Get();
  const bool host = DecidesWorld(runtime());
  // Any difference counts, not just a larger value. The count is copied after SaveStock, so one
  // change leads to one save.
  if (host && stockLoaded && inv && inv->UpdateCount.Get() != updateTemp) {
    SaveStock();
    updateTemp = inv->UpdateCount.Get();
  }
  // A client's copy follows the host's text: the state a joining client first receives runs no hook.
  if (!host && inv && DataText.Get() != loadedText_) GetUpdateStock();
  if (CharacterSystem* user = characterTemp.Get()) {
    const float distance = glm::length(transform().position() - (user->transform().position() + Offset));
    // With DistanceLimit 2, a user at exactly 2.0 keeps the container open and one at 2.1 loses
    // it; death closes it at any distance.
    if (distance > DistanceLimit || !user->IsAlive) OnExit();
  }
  // Waits for stockLoaded, as an inventory not yet loaded may look empty. destroying_ keeps later
  // passes from starting a second routine.
  if (host && stockLoaded && DestroyIfEmpty && inv && inv->UsedSlots() == 0 && !destroying_) {
    destroying_ = true;
    runtime().StartRoutine(*this, DestroyLater(*this, DestroyDelay));
  }
}

namespace {

eng::Routine DestroyLater(ItemStocker& stocker, float delay) {
  co_await eng::WaitSeconds{delay};
  DestroyEverywhere(stocker.gameObject());
}

}  // namespace

}  // namespace game
