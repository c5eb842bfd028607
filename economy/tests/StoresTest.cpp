// The shopkeeper's stores: tiles built from the offers, item purchases (enough gold, too little, a
// full inventory), a car bought once and then spawned and repaired by its owner, and a modified
// client's requests refused by the host and counted. A host and a client on the in-memory network.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "characters/ZombieDamage.h"
#include "characters/tests/CharacterMatch.h"
#include "economy/GoldWallet.h"
#include "economy/NPCStore.h"
#include "economy/StoreCustomer.h"
#include "economy/StoreExtras.h"
#include "economy/StoreTiles.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Ui.h"
#include "items/CharacterInventory.h"
#include "items/ItemData.h"
#include "items/ItemManager.h"
#include "network/PlayerManager.h"
#include "network/SpectreCamera.h"
#include "network/PlayerSeams.h"

namespace game {
namespace {

using testing::CharacterDevice;
using testing::CharacterMatch;

// These are positions for GetItem, not offer numbers. In the stores below the Bandage is offer 0
// and the Rifle offer 1, and the tiles and commands use those.
constexpr int kBandage = 1, kRifle = 2;  // catalogue positions of the test world

// A store named `name` at `position` on one device: Bandage x5 for 40 and a Rifle for 100; a car for
// 250 standing at the world's "Test Car" (when there is one), spawned at "Car Spot".
NPCStore* AddStore(CharacterDevice& device, const std::string& name, const glm::vec3& position) {
  eng::Runtime& rt = device.rt;
  eng::Runtime::Scope scope(rt);
  eng::GameObject* keeper = rt.CreateObject(name);
  keeper->transform().SetPosition(position);
  eng::GameObject* panel = rt.CreateObject(name + " UI");
  eng::GameObject* tiles = rt.CreateObject(name + " Tiles");
  tiles->transform().SetParent(&panel->transform());
  // Closed from the start, so that a test can see Dialog open it.
  panel->SetActive(false);
  auto* store = keeper->AddComponent<NPCStore>();
  store->UiNpcStore = panel;
  store->Canvas = tiles->AddComponent<eng::ui::RectTransform>();
  store->ItemPrefab = rt.templates().Find("economy/StoreItemTile");
  store->CarPrefabUI = rt.templates().Find("economy/StoreCarTile");
  ItemManager* catalogue = device.Catalogue();
  // The order here fixes the offer numbers that tiles and purchase requests refer to.
  store->ItensList = {{"Bandage", catalogue->GetItem(kBandage), 5, 40}, {"Rifle", catalogue->GetItem(kRifle), 1, 100}};
  LojaCarros car;
  car.Nome = "Runabout";
  car.Position = rt.Find("Car Spot");
  // The lookup happens once, here, so the car must be created before the store. StoreMatch creates
  // it on the host only, which leaves this reference empty on the client.
  car.CarInMap = rt.Find("Test Car");
  car.Price = 250;
  store->CarsList = {car};
  return store;
}

// A running match with the same two stores on host and client, plus one player who does the
// buying. Tests act through the client's tiles or commands and then check the host's record, the
// client's gold and the client's inventory.
struct StoreMatch {
  CharacterMatch match;
  HumanCharacter* hostCopy = nullptr;
  HumanCharacter* mine = nullptr;
  NPCStore* hostStore = nullptr;
  NPCStore* clientStore = nullptr;
  ZombieDamage* carLife = nullptr;

  // The order matters: the car spot and the car come before the stores that look them up by name,
  // and the buyer is spawned once the stores stand.
  StoreMatch() {
    eng::ui::RegisterUiTypes();
    for (CharacterDevice* device : {match.host.get(), match.client.get()}) {
      eng::Runtime::Scope scope(device->rt);
      device->rt.CreateObject("Car Spot")->transform().SetPosition({20, 0, 20});
    }
    {
      eng::Runtime::Scope scope(match.host->rt);
      eng::GameObject* car = match.host->rt.CreateObject("Test Car");
      car->transform().SetPosition({-30, 0, 5});
      carLife = car->AddComponent<ZombieDamage>();
      // The level a repair restores: the car tests expect CarLife to go from 10 back to 100.
      carLife->VidaMax = 100;
    }
    // Requests name their store by text, so the two devices must use the same name for the same
    // store.
    hostStore = AddStore(*match.host, "Item Store", {2, 0, 0});
    clientStore = AddStore(*match.client, "Item Store", {2, 0, 0});
    // Sixty units from the buyer at the origin, against two for the Item Store, so it serves as
    // the store that is out of reach.
    AddStore(*match.host, "Far Store", {60, 0, 0});
    AddStore(*match.client, "Far Store", {60, 0, 0});
    // The host's own player first: on the client it is another body tagged "Player", never the buyer.
    match.SpawnPlayer(0, {1, 0, 1}, testing::kFPSPlayerTemplate);
    hostCopy = &match.SpawnPlayer(match.ClientConnection(), {0, 0, 0}, testing::kFPSPlayerTemplate);
    // The condition also assigns mine. It waits until the client's body exists and is marked as
    // the local player, because the other helpers use that pointer without checking it.
    EXPECT_TRUE(match.StepUntil([&] { return (mine = match.OnClient(*hostCopy)) && mine->isLocalPlayer(); }));
    match.Step(10);
    carLife->CarLife = 10;  // a worn car (its start fills it up)
  }

  eng::Runtime& client() { return match.client->rt; }
  // The buyer's gold is kept in the client's key-value store, so it is read and set there even
  // though the host decides the price.
  int Gold() { return ReadGold(client().store()); }
  void SetGold(int gold) { client().store().SetInt(kGoldKey, gold); }
  int Count(int position) {
    return mine->inventory->GetItemNum(match.client->Catalogue()->GetItem(position));
  }
  // A running total on the host, so tests that expect refusals compare it with a value taken just
  // before.
  uint64_t Refused() { return match.host->net->counters().refusedRequests; }
  // Opens the client's store and returns its tiles of one kind.
  template <class Tile>
  std::vector<Tile*> Open() {
    eng::Runtime::Scope scope(client());
    clientStore->Dialog();
    match.Step(2);
    std::vector<Tile*> tiles;
    // Tiles from an earlier opening can still be children while they wait for destruction, so
    // those are skipped. Pointers from a previous Open should be replaced by the ones returned
    // here.
    for (eng::Transform* t : clientStore->Canvas->transform().children())
      if (auto* tile = t->gameObject().GetComponent<Tile>(); tile && !client().IsScheduledForDestruction(&t->gameObject()))
        tiles.push_back(tile);
    return tiles;
  }
  // Runs f with the client's runtime as the current one and leaves that scope before the caller
  // steps the match.
  template <class F>
  void OnClient(F f) {
    eng::Runtime::Scope scope(client());
    f();
  }
  // Waits until the customer has no purchase pending, then gives the tiles two more steps to show
  // the outcome. It also works when the client refused by itself, as nothing is pending then.
  void Settle() {
    StoreCustomer* customer = mine->gameObject().GetComponent<StoreCustomer>();
    EXPECT_TRUE(match.StepUntil([&] { return !customer->Waiting(); }));
    match.Step(2);
  }
};

// An unset reference counts as not shown, so tests need no separate check for it.
bool Shown(const eng::Ref<eng::GameObject>& o) { return o && o->activeSelf(); }

TEST(ItemStore, TilesShowTheOffersAndAPurchaseAddsBeforeItPaysNothingWhenFullOrShort) {
  StoreMatch m;
  m.clientStore->CarsList.clear();  // car tiles would set the list's height after the item tiles
  std::vector<GUIItemStore*> tiles = m.Open<GUIItemStore>();
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_TRUE(m.clientStore->UiNpcStore->activeSelf());
  EXPECT_EQ(tiles[0]->AmountText->text, "x5");
  EXPECT_EQ(tiles[0]->Price->text, "40");
  EXPECT_EQ(tiles[1]->NameText->text, "Rifle");
  const float h = m.clientStore->ItemPrefab.Get()->GetComponent<eng::ui::RectTransform>()->Height();
  // Each tile takes its height plus a gap of 5. With a height of 60, the list would be 130 high
  // and the second tile would sit at -65.
  EXPECT_FLOAT_EQ(m.clientStore->Canvas->Height(), (h + 5) * 2);
  EXPECT_FLOAT_EQ(tiles[1]->gameObject().GetComponent<eng::ui::RectTransform>()->anchoredPosition.y, -(h + 5));
  // The price button only opens the confirmation with the amount and price; the purchase itself is
  // made by Buy.
  m.OnClient([&] { tiles[0]->BtnPrice(); });
  EXPECT_TRUE(Shown(tiles[0]->ConfirmPanel));
  EXPECT_EQ(tiles[0]->AmmountConfirm->text, "5");
  EXPECT_EQ(tiles[0]->PriceConfirm->text, "40");

  struct Case {
    const char* what;
    int gold;
    int tile;
    bool fillInventory;
    int goldAfter;
    int bandages, rifles;  // added
    bool noMoney, full;  // the tile's panels; a tile opened on a full inventory says so at once
  };
  // The cases share one inventory and run in order. The first leaves a bandage stack, which the
  // fourth joins in a full inventory: 500 - 40 = 460 gold and 5 more bandages. The third has no
  // rifle stack to join, so it is turned away with its gold intact.
  const Case cases[] = {
      {"exactly enough gold", 40, 0, false, 0, 5, 0, false, false},
      {"too little gold", 99, 1, false, 99, 0, 0, true, false},
      {"a full inventory takes no new item and no gold", 500, 1, true, 500, 0, 0, false, true},
      {"a full inventory still stacks onto its own slot", 500, 0, true, 460, 5, 0, false, true},
      {"room again", 100, 1, false, 0, 0, 1, false, false},
  };
  // The normal limit is kept so that a case with room can restore it after one that filled the
  // inventory.
  const int slots = m.mine->inventory->LimitedSlot;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m.SetGold(c.gold);
    // Setting the limit to the slots in use leaves none free without adding items. It has to come
    // before Open, because the tile checks for room when it is built.
    m.mine->inventory->LimitedSlot = c.fillInventory ? m.mine->inventory->UsedSlots() : slots;
    tiles = m.Open<GUIItemStore>();
    // Purchases pile up from case to case, so each one is judged by the difference from these
    // counts.
    const int bandages = m.Count(kBandage), rifles = m.Count(kRifle);
    m.OnClient([&] { tiles[static_cast<size_t>(c.tile)]->Buy(); });
    m.Settle();
    EXPECT_EQ(m.Gold(), c.goldAfter);
    EXPECT_EQ(m.Count(kBandage) - bandages, c.bandages);
    EXPECT_EQ(m.Count(kRifle) - rifles, c.rifles);
    EXPECT_EQ(Shown(tiles[static_cast<size_t>(c.tile)]->NoMoney), c.noMoney);
    EXPECT_EQ(Shown(tiles[static_cast<size_t>(c.tile)]->Fullinventory), c.full);
  }
  EXPECT_EQ(m.Refused(), 0u) << "an honest client's purchases are all in order";
}

// The buyer holds 45 gold. The host's offer leaves 45 - 40 = 5 and adds 5 bandages, while the
// client's altered copy would have left 44 and added 50.
TEST(ItemStore, TheHostsOfferDecidesWhatIsHandedOverAndWhatItCosts) {
  StoreMatch m;
  // The client's own copy of the offers says 1 gold for 50 bandages; the host's says 40 for 5.
  m.clientStore->ItensList[0].Price = 1;
  m.clientStore->ItensList[0].Amount = 50;
  std::vector<GUIItemStore*> tiles = m.Open<GUIItemStore>();
  m.SetGold(45);
  const int before = m.Count(kBandage);
  m.OnClient([&] { tiles[0]->Buy(); });
  m.Settle();
  EXPECT_EQ(m.Gold(), 5);
  EXPECT_EQ(m.Count(kBandage) - before, 5);
}

// Follows one car through a failed purchase, a successful one, a repeated one, and then the two
// owner services.
TEST(CarStore, ACarIsBoughtOnceThenItsOwnerSpawnsAndRepairsIt) {
  StoreMatch m;
  std::vector<GuiCarStore*> tiles = m.Open<GuiCarStore>();
  ASSERT_EQ(tiles.size(), 1u);
  EXPECT_FALSE(Shown(tiles[0]->BtnSpawn));
  EXPECT_FALSE(Shown(tiles[0]->BtnRepair));
  // Below the price of 250, so the purchase must fail and leave the car without an owner on the
  // host.
  m.SetGold(200);
  m.OnClient([&] { tiles[0]->Buy(); });
  m.Settle();
  EXPECT_TRUE(Shown(tiles[0]->NoMoney));
  EXPECT_EQ(m.hostStore->CarOwner(0), "");

  // After paying 250 the buyer still has 350, enough for the car again. The refusal of the second
  // purchase therefore comes from ownership and not from a lack of gold.
  m.SetGold(600);
  m.OnClient([&] { tiles[0]->Buy(); });
  m.Settle();
  EXPECT_EQ(m.Gold(), 350);
  // The host records the owner by the client's device identity, not by a player object.
  EXPECT_EQ(m.hostStore->CarOwner(0), "client-device");
  EXPECT_TRUE(Shown(tiles[0]->BtnSpawn) && Shown(tiles[0]->BtnRepair));
  tiles = m.Open<GuiCarStore>();
  EXPECT_TRUE(Shown(tiles[0]->BtnSpawn) && Shown(tiles[0]->BtnRepair)) << "still owned when the store opens again";

  // A second purchase is refused on the buyer's own screen: nothing asked, nothing paid.
  m.OnClient([&] { tiles[0]->Buy(); });
  m.Settle();
  EXPECT_EQ(m.Gold(), 350);
  EXPECT_EQ(m.Refused(), 0u);

  // Looked up on the host, where the car stands. Spawning moves this same object from (-30, 0, 5)
  // to the car spot; no second car is made.
  eng::GameObject* car = m.match.host->rt.Find("Test Car");
  m.OnClient([&] { tiles[0]->Spawn(); });
  m.match.Step(5);
  EXPECT_NEAR(glm::length(car->transform().position() - glm::vec3(20, 0, 20)), 0.0f, 0.01f);
  m.OnClient([&] { tiles[0]->Repair(); });
  m.match.Step(5);
  EXPECT_EQ(m.carLife->CarLife, 100);
  EXPECT_EQ(m.Refused(), 0u);
}

// Commands are sent straight from the customer component, past the checks made by the tiles, so
// the host alone has to turn them down.
TEST(StorePurchases, AModifiedClientsRequestsAreRefusedCountedAndCostNothing) {
  StoreMatch m;
  StoreCustomer* customer = m.mine->gameObject().GetComponent<StoreCustomer>();
  // Plenty for any offer, so no refusal here can be put down to missing gold.
  m.SetGold(1000);
  // The host's own record of the car: someone else's.
  m.hostStore->SetCarOwner(0, "somebody-else");
  struct Case {
    const char* what;
    std::function<void()> send;
  };
  // Each request is wrong in its own way. The store has item offers 0 and 1, so 7 is past the end,
  // and -1 is below the range for cars. In CmdCarService the last argument is false for spawning
  // and true for repairing.
  const Case cases[] = {
      {"an offer the store does not have", [&] { customer->Command(&StoreCustomer::CmdBuyItem, std::string("Item Store"), 7); }},
      {"a store that does not exist", [&] { customer->Command(&StoreCustomer::CmdBuyItem, std::string("Nowhere"), 0); }},
      {"a store across the map", [&] { customer->Command(&StoreCustomer::CmdBuyItem, std::string("Far Store"), 0); }},
      {"a car offer the store does not have", [&] { customer->Command(&StoreCustomer::CmdBuyCar, std::string("Item Store"), -1); }},
      {"another player's car spawned", [&] { customer->Command(&StoreCustomer::CmdCarService, std::string("Item Store"), 0, false); }},
      {"another player's car repaired", [&] { customer->Command(&StoreCustomer::CmdCarService, std::string("Item Store"), 0, true); }},
  };
  const int bandages = m.Count(kBandage);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint64_t before = m.Refused();
    m.OnClient(c.send);
    m.match.Step(10);
    // Exactly one more each time: a refusal that goes uncounted, or is counted twice, fails the
    // case.
    EXPECT_EQ(m.Refused(), before + 1);
  }
  EXPECT_EQ(m.Gold(), 1000);
  EXPECT_EQ(m.Count(kBandage), bandages);
  EXPECT_EQ(m.hostStore->CarOwner(0), "somebody-else");
  // The refused services must leave no trace: the car is still where it was created and still worn
  // at 10.
  EXPECT_NEAR(m.match.host->rt.Find("Test Car")->transform().position().x, -30.0f, 0.01f);
  EXPECT_EQ(m.carLife->CarLife, 10);

  // Asking faster than anyone can tap: the burst past the allowance is refused.
  const uint64_t before = m.Refused();
  // Each of these requests would be acceptable alone. All six leave without a step in between, and
  // at least three must be refused, so at most three get through.
  m.OnClient([&] {
    for (int i = 0; i < 6; ++i) customer->Command(&StoreCustomer::CmdBuyItem, std::string("Item Store"), 0);
  });
  m.match.Step(10);
  EXPECT_GE(m.Refused(), before + 3);

  // A dead body buys nothing.
  {
    eng::Runtime::Scope scope(m.match.host->rt);
    // Damage is dealt to the host's copy in the host's scope, as the host is the one that judges
    // the request afterwards.
    m.hostCopy->ApplyDamage(255, {0, 0, 1}, -1, 0);
  }
  m.match.Step(30);
  // Read after the thirty steps, so that refusals from the burst are not counted towards the dead
  // player's request.
  const uint64_t beforeDead = m.Refused();
  m.OnClient([&] { customer->Command(&StoreCustomer::CmdBuyItem, std::string("Item Store"), 0); });
  m.match.Step(10);
  EXPECT_EQ(m.Refused(), beforeDead + 1);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// The stock-trading panel of the in-game display, and the list that shows a container's stock.
class PanelsProbe : public eng::Behaviour, public PanelSwitch {
 public:
  VK_COMPONENT(PanelsProbe)
  std::vector<std::string> calls;
  // Reports each panel as closed, so a caller that asks first will still go on to open it, and the
  // call is recorded.
  bool IsPanelOpen(const std::string&) const override { return false; }
  void OpenPanel(const std::string& name) override { calls.push_back("open " + name); }
  void ClosePanel(const std::string& name) override { calls.push_back("close " + name); }
};
class StockProbe : public eng::Behaviour, public StockListing {
 public:
  VK_COMPONENT(StockProbe)
  std::vector<std::string> shown;
  // Records whose inventory was listed and under which type, which is enough to tell the storage
  // box from the player's own bag.
  void OpenInventory(CharacterInventory& inventory, const std::string& type) override {
    shown.push_back(inventory.gameObject().name + " " + type);
  }
};

TEST(StoreExtras, TheDialogManagerOpensTheStockPanelAndTheItemShopGivesForNothing) {
  // Both probe types are registered before the match is built and before AddComponent is used with
  // them.
  eng::RegisterType<PanelsProbe>();
  eng::RegisterType<StockProbe>();
  StoreMatch m;
  eng::Runtime& rt = m.client();
  eng::Runtime::Scope scope(rt);
  // The display is never handed to the dialog manager, which has to find it by itself; only the
  // stock list is assigned below.
  auto* panels = rt.CreateObject("HUD")->AddComponent<PanelsProbe>();
  eng::GameObject* list = rt.CreateObject("Stock List");
  auto* stock = list->AddComponent<StockProbe>();
  auto* dialog = rt.CreateObject("Dialog Manager")->AddComponent<NPCDialogManager>();
  dialog->SecondItemLoader = list;
  // One step lets the new components start before the dialog manager is used.
  rt.Step(0.02f);
  dialog->OpenStock(*m.match.client->StorageBox());
  dialog->CloseStock();
  // The whole sequence is compared, so the two openings before the close are part of the
  // expectation and an extra or missing call fails.
  EXPECT_EQ(panels->calls, (std::vector<std::string>{"open InventoryStock", "open InventoryStock", "close InventoryStock"}));
  EXPECT_EQ(stock->shown, std::vector<std::string>{"Storage Box Stock"});

  auto* players = rt.CreateObject("Players")->AddComponent<PlayerManager>();
  // The shop is given no inventory directly; it fills that of the character set here.
  players->PlayingCharacter = m.mine;
  auto* shop = rt.CreateObject("Item Shop")->AddComponent<ItemShop>();
  ItemData* rifle = m.match.client->Catalogue()->GetItem(kRifle);
  // Less than the 100 that the shopkeeper asks for a rifle, so a successful purchase with the 10
  // untouched shows that no price was applied.
  m.SetGold(10);
  const int before = m.Count(kRifle);
  EXPECT_TRUE(shop->Buy(rifle));
  EXPECT_EQ(m.Count(kRifle), before + 1);
  EXPECT_EQ(m.Gold(), 10) << "no gold involved";
  // With the character cleared, Buy must report failure through its return value.
  players->PlayingCharacter = nullptr;
  EXPECT_FALSE(shop->Buy(rifle)) << "no playing character, nothing to fill";
}

}  // namespace
}  // namespace game
