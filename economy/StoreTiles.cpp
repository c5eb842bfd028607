/*
 * Fills the shopkeeper's item and car tiles from an NPCStore's offer lists and turns their button
 * presses into requests. Fill copies one offer into the tile, BtnPrice copies the tile's shown
 * texts into the confirmation, and Buy compares the gold on this device before handing the tile to
 * the buyer's StoreCustomer. Gold is read here but not spent; Sold closes the confirmation later
 * and shows how the request ended. Car purchases, spawns and repairs go through the store
 * reference and offer index that Fill sets, so Fill has to run before them.
 */
#include "economy/StoreTiles.h"

#include "characters/CharacterSystem.h"
#include "economy/GoldWallet.h"
#include "economy/NPCStore.h"
#include "economy/StoreCustomer.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/KeyValueStore.h"
#include "items/CharacterInventory.h"
#include "items/ItemData.h"

namespace game {

namespace {

void SetText(const eng::Ref<eng::ui::Text>& text, const std::string& value) {
  if (eng::ui::Text* t = text.Get()) t->text = value;
}
void Show(const eng::Ref<eng::GameObject>& object, bool show) {
  if (eng::GameObject* o = object.Get()) o->SetActive(show);
}
// An empty clip is skipped, so a tile with no sound assigned stays silent.
void PlayOn(const eng::Ref<eng::AudioSource>& source, const eng::AudioClipAsset& clip) {
  if (eng::AudioSource* s = source.Get(); s && !clip.empty()) s->PlayOneShot(clip);
}
std::string TextOf(const eng::Ref<eng::ui::Text>& text) { return text ? text->text : std::string(); }
eng::Sprite SpriteOf(const eng::Ref<eng::ui::Image>& image) { return image ? image->sprite : eng::Sprite(); }
// An offer without a picture shows no blank square.
void SetSprite(const eng::Ref<eng::ui::Image>& image, const eng::Sprite& sprite) {
  if (eng::ui::Image* i = image.Get()) {
    i->sprite = sprite;
    i->SetEnabled(!sprite.empty());
  }
}

StoreCustomer* CustomerOf(CharacterSystem* body) { return body ? body->gameObject().GetComponent<StoreCustomer>() : nullptr; }

}  // namespace

// ---- item tile ------------------------------------------------------------------------------------

void GUIItemStore::Play(const eng::AudioClipAsset& clip) { PlayOn(Source, clip); }

// The index must be a valid position in ItensList, since it is used without a check.
void GUIItemStore::Fill(NPCStore& owner, int index) {
  const LojaItens& entry = owner.ItensList[static_cast<size_t>(index)];
  store = &owner;
  offer = index;
  character = owner.Character;
  ItemData = entry.ItemData;
  // An entry without an item leaves the icon and name as they were; price and amount are still
  // filled in.
  if (game::ItemData* item = entry.ItemData.Get()) {
    SetSprite(icon, item->ImageSprite);
    SetText(NameText, item->ItemName);
  }
  SetText(Price, std::to_string(entry.Price));
  Amount = entry.Amount;
  std::string amount = "x";
  amount += std::to_string(entry.Amount);
  SetText(AmountText, amount);
  GoldValue = entry.Price;
}

// Fill may already have set the character from the store; the local buyer is looked up just when
// that reference is empty.
void GUIItemStore::Start() {
  if (!character) character = LocalBuyer(runtime());
  if (!character) return;
  CharacterInventory* inventory = character->inventory.Get();
  if (inventory && !inventory->TesteInventory()) Show(Fullinventory, true);
}

void GUIItemStore::BtnPrice() {
  Play(ButtonSound);
  Show(ConfirmPanel, true);
  SetText(Nome, TextOf(NameText));
  SetText(AmmountConfirm, std::to_string(Amount));
  SetSprite(Iconconfirm, SpriteOf(icon));
  SetText(PriceConfirm, TextOf(Price));
}

// Refuses in a fixed order: too little gold, then no character, then no room. Each refusal returns
// before AskItem, so nothing has been requested by then.
void GUIItemStore::Buy() {
  // The buyer is always the body this device plays.
  character = LocalBuyer(runtime());
  CharacterSystem* buyer = character.Get();
  CharacterInventory* inventory = buyer ? buyer->inventory.Get() : nullptr;
  StoreCustomer* customer = CustomerOf(buyer);
  // The exact price is enough: with a price of 50, 50 gold passes and 49 shows NoMoney.
  if (ReadGold(runtime().store()) < GoldValue) {
    Show(NoMoney, true);
    Play(ButtonSound);
    return;
  }
  if (!inventory || !customer) {
    runtime().log().Warning("store: no playing character to buy for");
    return;
  }
  // Room first: a full inventory takes nothing and pays nothing.
  if (!inventory->AddItemTest(ItemData.Get(), Amount)) {
    Show(Fullinventory, true);
    Play(ButtonSound);
    return;
  }
  // The tile passes itself along, and the outcome comes back through Sold.
  customer->AskItem(*this);
}

void GUIItemStore::Sold(bool added) {
  Show(ConfirmPanel, false);
  if (added) {
    Play(CoinsSound);
  } else {
    Show(Fullinventory, true);
    Play(ButtonSound);
  }
}

// ---- car tile --------------------------------------------------------------------------------------

void GuiCarStore::Fill(NPCStore& owner, int index) {
  const LojaCarros& entry = owner.CarsList[static_cast<size_t>(index)];
  store = &owner;
  offer = index;
  SetSprite(icon, entry.Icone);
  SetText(NameText, entry.Nome);
  SpawnPos = entry.Position;
  CarObj = entry.CarInMap;
  SetText(Price, std::to_string(entry.Price));
  GoldValue = entry.Price;
  Vida = entry.CarZombieDamage;
  // Comes last because ShowOwned reads the store and offer set above.
  ShowOwned();
}

void GuiCarStore::ShowOwned() {
  NPCStore* owner = store.Get();
  // Either source is enough, so the buttons appear straight after Sold(true) even if the store
  // does not list the car as owned yet.
  const bool owned = Comprou || (owner && owner->OwnsCar(offer));
  Show(BtnSpawn, owned);
  Show(BtnRepair, owned);
}

void GuiCarStore::BtnPrice() {
  PlayOn(Source, ButtonSound);
  Show(ConfirmPanel, true);
  SetText(Nome, TextOf(NameText));
  SetSprite(Iconconfirm, SpriteOf(icon));
  SetText(PriceConfirm, TextOf(Price));
}

void GuiCarStore::Buy() {
  NPCStore* owner = store.Get();
  if (!owner) return;
  // Ownership is tested before gold, so an owner who is short of gold just sees the confirmation
  // close and not NoMoney.
  if (owner->OwnsCar(offer)) {
    runtime().log().Info("store: the car is already yours");
    Show(ConfirmPanel, false);
    return;
  }
  if (ReadGold(runtime().store()) < GoldValue) {
    Show(NoMoney, true);
    PlayOn(Source, ButtonSound);
    return;
  }
  StoreCustomer* customer = CustomerOf(LocalBuyer(runtime()));
  if (!customer) {
    runtime().log().Warning("store: no playing character to buy for");
    return;
  }
  customer->AskCar(*this);
}

void GuiCarStore::Sold(bool bought) {
  Show(ConfirmPanel, false);
  // A refusal leaves Comprou alone, so it cannot take back a car already marked as bought.
  if (bought) Comprou = true;
  ShowOwned();
}

void GuiCarStore::Spawn() {
  NPCStore* owner = store.Get();
  StoreCustomer* customer = CustomerOf(LocalBuyer(runtime()));
  // The store's record decides here, not Comprou. The last argument picks the service: false
  // spawns, true repairs.
  if (owner && customer && owner->OwnsCar(offer)) customer->AskCarService(*owner, offer, false);
}

void GuiCarStore::Repair() {
  NPCStore* owner = store.Get();
  StoreCustomer* customer = CustomerOf(LocalBuyer(runtime()));
  if (owner && customer && owner->OwnsCar(offer)) customer->AskCarService(*owner, offer, true);
}

}  // namespace game
