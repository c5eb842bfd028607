// Items and containers in the world, with a host and a client side by side: timed spawners, loot of a
// broken box, containers that keep their contents in the host's store, backpacks of the dead, coins,
// and a modified client's pick-up requests.
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "characters/PickupClaims.h"
#include "characters/tests/CharacterMatch.h"
#include "economy/Coin.h"
#include "economy/GoldWallet.h"
#include "engine/store/KeyValueStore.h"
#include "items/CharacterItemDroper.h"
#include "items/ContainerAccess.h"
#include "items/InventoryExchange.h"
#include "items/InventoryText.h"
#include "items/ItemBackpack.h"
#include "items/ItemDropAfterDead.h"
#include "items/ItemSpawner.h"
#include "items/ItemStocker.h"
#include "items/MinerioDrop.h"
#include "items/TreasureBox.h"
#include "items/WorldSpawn.h"
#include "persistence/CharacterSaveLink.h"
#include "persistence/PlayerSave.h"

namespace game {
namespace {

using namespace game::testing;

constexpr const char* kItemsWorld = "world_items_test";
constexpr int kAmmo = 0, kBandage = 1, kRifle = 2;

// Live, active objects named `name` on a device.
int CountNamed(CharacterDevice& device, const std::string& name) {
  int n = 0;
  for (const auto& obj : device.rt.objects()) n += (obj->IsAlive() && obj->name == name && obj->activeSelf()) ? 1 : 0;
  return n;
}

ItemStocker* Stocker(CharacterDevice& device, const char* name) {
  eng::GameObject* obj = device.rt.Find(name);
  return obj ? obj->GetComponent<ItemStocker>() : nullptr;
}

int Held(CharacterDevice& device, CharacterInventory* inv, int position) {
  return inv ? inv->GetItemNum(device.Catalogue()->GetItem(position)) : -1;
}

uint64_t Refused(CharacterDevice& device) { return device.net->counters().refusedRequests; }

// The client has the host's networked objects of the world (they start inactive until the host's
// spawn messages arrive).
bool WorldIn(CharacterMatch& match) {
  if (!match.client) return true;
  return match.StepUntil([&] {
    for (const auto& obj : match.client->rt.objects()) {
      if (obj->IsAlive() && obj->name == "Stock Box") return obj->activeSelf();
    }
    return false;
  });
}

// A world copy of a catalogue item made by the host.
eng::GameObject* DropItem(CharacterMatch& match, int position, int num, const glm::vec3& where) {
  eng::Runtime::Scope scope(match.host->rt);
  ItemData* entry = match.host->Catalogue()->GetItem(position);
  eng::GameObject* copy =
      SpawnItemCopy(match.host->rt, TemplateOf(match.host->rt, &entry->gameObject()), -1, num, where);
  match.Step(2);
  return copy;
}

// ---- spawners -------------------------------------------------------------------------------------

TEST(WorldItemSpawner, SpawnsOnTheGroundOnTimeAndKeepsToItsLimit) {
  CharacterMatch match(true, kItemsWorld);
  ASSERT_TRUE(WorldIn(match));
  auto* spawner = match.host->rt.Find("Ammo Spawner")->GetComponent<ItemSpawner>();
  ASSERT_EQ(spawner->itemList.size(), 1u) << "one as soon as it starts";
  const std::string name = spawner->itemList.front()->name;
  const glm::vec3 at = spawner->itemList.front()->transform().position();
  EXPECT_NEAR(at.x, 20.0f, 1e-4f) << "scale 1 drops at the spawner itself";
  EXPECT_NEAR(at.y, 0.1f, 0.01f) << "the ground below plus the offset";
  EXPECT_EQ(CountNamed(*match.client, name), 1) << "every player sees it";
  EXPECT_EQ(match.client->rt.Find("Ammo Spawner")->GetComponent<ItemSpawner>()->itemList.size(), 0u)
      << "a client's spawner makes nothing";

  match.RunFor(9.8f);
  EXPECT_EQ(CountNamed(*match.host, name), 1) << "not before its interval";
  match.RunFor(0.4f);
  EXPECT_EQ(CountNamed(*match.host, name), 2);
  match.RunFor(25.0f);
  EXPECT_EQ(CountNamed(*match.host, name), 2) << "never more than ItemMax";
  EXPECT_TRUE(spawner->full);

  // One taken: the timer starts again from then, not from the last spawn.
  {
    eng::Runtime::Scope scope(match.host->rt);
    DestroyEverywhere(*spawner->itemList.front());
  }
  match.RunFor(9.8f);
  EXPECT_EQ(CountNamed(*match.host, name), 1);
  EXPECT_EQ(CountNamed(*match.client, name), 1);
  match.RunFor(0.4f);
  EXPECT_EQ(CountNamed(*match.host, name), 2);
  EXPECT_EQ(CountNamed(*match.client, name), 2);
}

TEST(WorldItemSpawner, AnObjectSpawnerTriesOnItsIntervalWhetherOrNotThereIsRoom) {
  CharacterMatch match(true, kItemsWorld);
  ASSERT_TRUE(WorldIn(match));
  auto* spawner = match.host->rt.Find("Box Spawner")->GetComponent<ObjectsSpawner>();
  ASSERT_EQ(spawner->itemList.size(), 1u) << "one at its start";
  EXPECT_NEAR(spawner->itemList.front()->transform().position().y, 0.1f, 0.01f) << "put on the ground";
  eng::Ref<eng::GameObject> first(spawner->itemList.front().Get());
  match.RunFor(12.0f);
  EXPECT_EQ(spawner->itemList.size(), 1u) << "full: the tries make nothing";
  // Gone just after a try: the next one comes at the following try, a whole interval later.
  const double nextTry = spawner->timeTemp + spawner->timeSpawn;
  match.RunFor(static_cast<float>(nextTry + 0.2 - match.host->rt.time().time));
  ASSERT_TRUE(first) << "that try found it still there";
  {
    eng::Runtime::Scope scope(match.host->rt);
    DestroyEverywhere(*first);
  }
  match.RunFor(4.5f);
  EXPECT_EQ(CountAlive(spawner->itemList), 0);
  match.RunFor(0.6f);
  EXPECT_EQ(CountAlive(spawner->itemList), 1);
  EXPECT_NE(spawner->itemList.front().Get(), first.Get());
}

// ---- drops ----------------------------------------------------------------------------------------

TEST(WorldDrops, DropRateAndOreChanceRolls) {
  struct Case {
    float rate;
    int roll;
    bool drops;
  } cases[] = {{1.0f, 0, true}, {0.0f, 98, false}, {0.0f, 99, true}, {0.5f, 49, false}, {0.5f, 50, true}};
  for (const Case& c : cases) EXPECT_EQ(DropWins(c.rate, c.roll), c.drops) << c.rate << " on " << c.roll;
  for (int roll = 0; roll <= 98; ++roll) {
    EXPECT_TRUE(MinerioDrop::IronWins(roll, 99.0f)) << "99 always gives iron";
    EXPECT_FALSE(MinerioDrop::IronWins(roll, 0.0f));
  }
}

TEST(WorldDrops, ABrokenTreasureBoxDropsItsLootOnTheGroundForEveryone) {
  CharacterMatch match(true, kItemsWorld);
  ASSERT_TRUE(WorldIn(match));
  eng::Template boxTemplate = match.host->rt.templates().Find("worlditems/TestTreasureBox");
  RegisterWorldTemplate(match.host->rt, boxTemplate);
  RegisterWorldTemplate(match.client->rt, match.client->rt.templates().Find("worlditems/TestTreasureBox"));
  eng::GameObject* box = nullptr;
  {
    eng::Runtime::Scope scope(match.host->rt);
    box = SpawnObjectCopy(match.host->rt, boxTemplate, {6, 0, 6});
  }
  ASSERT_NE(box, nullptr);
  match.Step(3);
  auto count = [](CharacterDevice& d) {
    int n = 0;
    for (auto* item : d.rt.FindObjectsOfType<ItemData>()) n += item->ItemName == d.Catalogue()->GetItem(kBandage)->ItemName;
    return n;
  };
  const int hostBefore = count(*match.host), clientBefore = count(*match.client);
  const eng::Ref<eng::GameObject> kept(box);  // empties when the box is gone
  {
    eng::Runtime::Scope scope(match.host->rt);
    box->GetComponent<TreasureBox>()->ApplyDamage(255, {0, 0, 1}, -1, 0);
  }
  match.Step(5);
  EXPECT_EQ(count(*match.host), hostBefore + 1);
  EXPECT_EQ(count(*match.client), clientBefore + 1);
  ItemData* loot = nullptr;
  for (auto* item : match.host->rt.FindObjectsOfType<ItemData>()) {
    if (item->ItemName == match.host->Catalogue()->GetItem(kBandage)->ItemName && item->gameObject().name != "Bandage") {
      loot = item;
    }
  }
  ASSERT_NE(loot, nullptr);
  EXPECT_NEAR(loot->transform().position().y, 0.1f, 0.01f) << "on the ground where the box stood, not on its lid";
  EXPECT_NEAR(loot->transform().position().x, 6.0f, 1e-4f);
  match.RunFor(6.0f);
  EXPECT_EQ(kept.Get(), nullptr) << "the broken box goes";
}

// ---- containers -----------------------------------------------------------------------------------

class StoreFile {
 public:
  StoreFile() : path_(std::filesystem::temp_directory_path() / ("vk_world_items_" + std::to_string(::getpid()) + ".db")) {
    std::filesystem::remove(path_);
  }
  ~StoreFile() { std::filesystem::remove(path_); }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

TEST(WorldContainers, StoredContentsSurviveAHostRestartAndStartersDoNotWipeThem) {
  StoreFile file;
  {
    CharacterMatch match(false, kItemsWorld, file.path());
    ItemStocker* box = Stocker(*match.host, "Stock Box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Held(*match.host, box->inventory.Get(), kBandage), 2) << "nothing stored yet: the starter items";
    {
      eng::Runtime::Scope scope(match.host->rt);
      box->inventory->AddItemByItemData(match.host->Catalogue()->GetItem(kAmmo), 5, -1, -1);
    }
    match.Step(3);
    EXPECT_EQ(match.host->rt.store().GetString("test-stock"), box->inventory->GetItemDataText());
  }
  // The same store, a new host runtime: the world loads again.
  CharacterMatch again(true, kItemsWorld, file.path());
  ASSERT_TRUE(WorldIn(again));
  ItemStocker* box = Stocker(*again.host, "Stock Box");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Held(*again.host, box->inventory.Get(), kAmmo), 5);
  EXPECT_EQ(Held(*again.host, box->inventory.Get(), kBandage), 2) << "kept, not doubled by the starter items";
  ItemStocker* seen = Stocker(*again.client, "Stock Box");
  ASSERT_TRUE(again.StepUntil([&] { return Held(*again.client, seen->inventory.Get(), kAmmo) == 5; }))
      << "the client sees the host's contents";

  // Nothing changes: nothing is written, frame after frame.
  const int writes = box->StoreWrites();
  const int clientCount = seen->inventory->UpdateCount.Get();
  again.Step(50);
  EXPECT_EQ(box->StoreWrites(), writes) << "the host writes only what changed";
  EXPECT_EQ(seen->inventory->UpdateCount.Get(), clientCount) << "no reload loop on the client";
}

TEST(WorldContainers, StarterItemsOnlyWhenNothingIsStored) {
  struct Case {
    const char* what;
    bool stored;
    std::string text;  // the stored contents before the world loads
    int ammo, bandages;
  } cases[] = {
      {"nothing stored", false, "", 0, 2},
      {"stored contents", true, "QN0,|7,|-1,|-1,", 7, 0},
      {"an emptied box", true, "|||", 0, 0},
      {"unreadable contents", true, "garbage", 0, 2},
  };
  for (const Case& c : cases) {
    StoreFile file;
    {
      auto store = eng::KeyValueStore::Open(file.path(), {});
      ASSERT_NE(store, nullptr);
      if (c.stored) store->SetString("test-stock", c.text);
      store->Save();
    }
    CharacterMatch match(false, kItemsWorld, file.path());
    ItemStocker* box = Stocker(*match.host, "Stock Box");
    EXPECT_EQ(Held(*match.host, box->inventory.Get(), kAmmo), c.ammo) << c.what;
    EXPECT_EQ(Held(*match.host, box->inventory.Get(), kBandage), c.bandages) << c.what;
    if (c.text == "garbage") {
      EXPECT_EQ(match.host->rt.store().GetString("test-stock.unreadable"), "garbage") << "kept aside, not overwritten";
    }
  }
}

TEST(WorldContainers, AnEmptiedBoxIsRemovedEverywhereOnlyAfterItsContentsLoaded) {
  CharacterMatch match(true, kItemsWorld);
  ASSERT_TRUE(WorldIn(match));
  ItemStocker* crate = Stocker(*match.host, "Ammo Crate");
  ASSERT_NE(crate, nullptr);
  match.RunFor(2.0f);
  ASSERT_NE(match.host->rt.Find("Ammo Crate"), nullptr) << "its starter ammunition keeps it";
  ASSERT_NE(match.client->rt.Find("Ammo Crate"), nullptr);
  {
    eng::Runtime::Scope scope(match.host->rt);
    crate->inventory->RemoveAllItem();
  }
  match.RunFor(0.8f);
  EXPECT_NE(match.host->rt.Find("Ammo Crate"), nullptr) << "after its delay";
  match.RunFor(0.4f);
  EXPECT_EQ(match.host->rt.Find("Ammo Crate"), nullptr);
  EXPECT_EQ(match.client->rt.Find("Ammo Crate"), nullptr) << "removed through the network";
}

TEST(WorldContainers, WalkingAwayFromAnOpenBoxClosesIt) {
  CharacterMatch match(true, kItemsWorld);
  ASSERT_TRUE(WorldIn(match));
  HumanCharacter& hostCopy = match.SpawnPlayer(match.ClientConnection(), {-1, 0, 0});
  HumanCharacter* mine = match.OnClient(hostCopy);
  ASSERT_TRUE(match.StepUntil([&] { return mine->IsMine; }));
  ItemStocker* hostBox = Stocker(*match.host, "Stock Box");
  ItemStocker* clientBox = Stocker(*match.client, "Stock Box");
  {
    eng::Runtime::Scope scope(match.client->rt);
    mine->Interactive(clientBox->gameObject());
  }
  match.Step(6);
  EXPECT_EQ(ContainerAccess::Of(match.host->rt).OpenedBy(match.ClientConnection()), hostBox->inventory.Get());
  EXPECT_EQ(mine->inventory->PeerTrade.Get(), clientBox->inventory.Get());
  EXPECT_EQ(clientBox->characterTemp.Get(), mine);

  mine->transform().SetPosition({-8, 0, 0});  // 6 m from the box; its limit is 3
  match.RunFor(0.6f);
  EXPECT_EQ(mine->inventory->PeerTrade.Get(), nullptr);
  EXPECT_EQ(clientBox->characterTemp.Get(), nullptr);
  EXPECT_EQ(ContainerAccess::Of(match.host->rt).OpenedBy(match.ClientConnection()), nullptr);
}

// ---- pick-ups by two players ----------------------------------------------------------------------

class TwoPlayers : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WorldIn(match));
    clientBody = &match.SpawnPlayer(match.ClientConnection(), {0, 0, -3}, kFPSPlayerTemplate);
    hostsOwn = &match.SpawnPlayer(0, {1, 0, -3}, kFPSPlayerTemplate);
    mine = match.OnClient(*clientBody);
    ASSERT_NE(mine, nullptr);
    ASSERT_TRUE(match.StepUntil([&] { return mine->IsMine && hostsOwn->IsMine; }));
  }
  CharacterMatch match{true, kItemsWorld};
  HumanCharacter* clientBody = nullptr;
  HumanCharacter* hostsOwn = nullptr;
  HumanCharacter* mine = nullptr;
};

TEST_F(TwoPlayers, AnItemGrabbedByBothInOneFrameGivesOneItem) {
  eng::GameObject* copy = DropItem(match, kAmmo, 9, {0.5f, 0, -3});
  ASSERT_NE(copy, nullptr);
  eng::Ref<eng::GameObject> onHost(copy);
  eng::Ref<eng::GameObject> onClient(match.client->net->FindLocalObject(copy->GetComponent<eng::net::NetworkIdentity>()->netId()));
  ASSERT_TRUE(onClient);
  const int before = Held(*match.client, mine->inventory.Get(), kAmmo) + Held(*match.host, hostsOwn->inventory.Get(), kAmmo);
  {
    eng::Runtime::Scope scope(match.host->rt);
    // Two colliders of each hand, in the same physics step.
    for (int i = 0; i < 2; ++i) {
      copy->GetComponent<ItemData>()->Pickup(clientBody->gameObject());
      copy->GetComponent<ItemData>()->Pickup(hostsOwn->gameObject());
    }
  }
  match.Step(8);
  const int after = Held(*match.client, mine->inventory.Get(), kAmmo) + Held(*match.host, hostsOwn->inventory.Get(), kAmmo);
  EXPECT_EQ(after - before, 9) << "one item's worth, once";
  EXPECT_EQ(Held(*match.client, mine->inventory.Get(), kAmmo), 9) << "the first to reach it";
  EXPECT_FALSE(onHost) << "the host removes the world copy";
  EXPECT_FALSE(onClient) << "from every machine";
}

TEST_F(TwoPlayers, ABodyWithoutRoomYieldsTheItemToOneWithRoom) {
  mine->inventory->LimitedSlot = 0;  // full
  eng::GameObject* copy = DropItem(match, kRifle, 1, {0.5f, 0, -3});
  ASSERT_NE(copy, nullptr);
  eng::Ref<eng::GameObject> item(copy);
  // Both hands rest in the item; the full body touches first on every step.
  for (int i = 0; i < 40 && item; ++i) {
    {
      eng::Runtime::Scope scope(match.host->rt);
      item->GetComponent<ItemData>()->Pickup(clientBody->gameObject());
      item->GetComponent<ItemData>()->Pickup(hostsOwn->gameObject());
    }
    match.Step();
  }
  EXPECT_FALSE(item) << "the player with room got it";
  EXPECT_EQ(Held(*match.host, hostsOwn->inventory.Get(), kRifle), 1);
  EXPECT_EQ(Held(*match.client, mine->inventory.Get(), kRifle), 0);
}

TEST_F(TwoPlayers, ADeadPlayersBackpackHoldsItsThingsAndIsTakenOnce) {
  {
    eng::Runtime::Scope scope(match.client->rt);
    mine->inventory->AddItemByItemData(match.client->Catalogue()->GetItem(kAmmo), 7, -1, -1);
  }
  const int hostHad = Held(*match.host, hostsOwn->inventory.Get(), kAmmo);
  {
    eng::Runtime::Scope scope(match.host->rt);
    clientBody->ApplyDamage(255, {0, 0, 1}, -1, 0);
  }
  ItemBackpack* bag = nullptr;
  ASSERT_TRUE(match.StepUntil([&] { return (bag = match.host->rt.FindObjectOfType<ItemBackpack>()) != nullptr; }, 50));
  EXPECT_NEAR(glm::distance(bag->transform().position(), clientBody->transform().position()), 0.0f, 1e-3f);
  match.Step(3);
  ASSERT_NE(match.client->rt.FindObjectOfType<ItemBackpack>(), nullptr) << "every player sees the bag";
  EXPECT_EQ(clientBody->gameObject().GetComponent<CharacterItemDroper>()->BackpacksDropped(), 1);

  // Two colliders of the hand on one step, then the hand still resting there on the next.
  eng::Ref<ItemBackpack> lying(bag);
  for (int step = 0; step < 2; ++step) {
    eng::Runtime::Scope scope(match.host->rt);
    if (lying) lying->Pickup(hostsOwn->gameObject());
    if (lying) lying->Pickup(hostsOwn->gameObject());
    match.Step();
  }
  match.Step(6);
  EXPECT_EQ(Held(*match.host, hostsOwn->inventory.Get(), kAmmo) - hostHad, 7) << "its contents, once";
  EXPECT_EQ(match.host->rt.FindObjectOfType<ItemBackpack>(), nullptr) << "taken: gone from the host";
  EXPECT_EQ(match.client->rt.FindObjectOfType<ItemBackpack>(), nullptr) << "and from every player";
}

TEST_F(TwoPlayers, ACoinTouchedByTwoPlayersPaysOneOfThem) {
  eng::GameObject* coin = match.host->rt.Find("TestCoin(Clone)");
  if (!coin) {
    for (auto* c : match.host->rt.FindObjectsOfType<Coin>()) coin = &c->gameObject();
  }
  if (!coin) {
    for (eng::GameObject* g : match.host->rt.FindGameObjectsWithTag("Coin")) coin = g;
  }
  ASSERT_NE(coin, nullptr) << "the coin spot's coin";
  auto* id = coin->GetComponent<eng::net::NetworkIdentity>();
  eng::GameObject* clientCoin = match.client->net->FindLocalObject(id->netId());
  ASSERT_NE(clientCoin, nullptr) << "the host's coin, the same one for every player";
  // Where both players stand.
  coin->transform().SetPosition({0.5f, 0.8f, -3});
  clientCoin->transform().SetPosition({0.5f, 0.8f, -3});
  const int goldBefore = ReadGold(match.host->rt.store()) + ReadGold(match.client->rt.store());
  {
    eng::Runtime::Scope scope(match.client->rt);
    EXPECT_TRUE(mine->gameObject().GetComponent<CoinCollector>()->Collect(*clientCoin));
  }
  {
    eng::Runtime::Scope scope(match.host->rt);
    EXPECT_TRUE(hostsOwn->gameObject().GetComponent<CoinCollector>()->Collect(*coin));
    // Another player's body on the host touches it too: only a body's own device asks.
    EXPECT_FALSE(clientBody->gameObject().GetComponent<CoinCollector>()->Collect(*coin));
  }
  match.Step(6);
  const int hostGold = ReadGold(match.host->rt.store()), clientGold = ReadGold(match.client->rt.store());
  EXPECT_TRUE((hostGold > 0) != (clientGold > 0)) << hostGold << " / " << clientGold;
  EXPECT_GT(hostGold + clientGold, goldBefore);
  EXPECT_TRUE(match.host->rt.FindGameObjectsWithTag("Coin").empty());
  EXPECT_TRUE(match.client->rt.FindGameObjectsWithTag("Coin").empty());
}

// ---- the dupe hunt: every item counted before and after ------------------------------------------

// How many of catalogue entry `position` a text of slots holds.
int InText(CharacterDevice& device, const std::string& text, int position) {
  const std::string id = device.Catalogue()->GetItem(position)->ItemID;
  auto slots = ReadInventoryText(text, 4, [](std::string_view) { return true; });
  int n = 0;
  for (const InventoryTextSlot& s : slots ? *slots : std::vector<InventoryTextSlot>{}) n += s.itemId == id ? s.count : 0;
  return n;
}

// Every item of catalogue entry `position` in the world: each player's inventory on its own device,
// the host's containers, the world copies lying about and what the backpacks hold.
int Everywhere(CharacterMatch& match, const std::vector<std::pair<CharacterDevice*, CharacterInventory*>>& players,
               int position) {
  int n = 0;
  for (const auto& [device, inv] : players) n += Held(*device, inv, position);
  CharacterDevice& host = *match.host;
  ItemData* entry = host.Catalogue()->GetItem(position);
  for (ItemStocker* box : host.rt.FindObjectsOfType<ItemStocker>()) n += Held(host, box->inventory.Get(), position);
  for (ItemData* item : host.rt.FindObjectsOfType<ItemData>()) {
    if (!item->gameObject().GetComponent<eng::net::NetworkIdentity>()) continue;  // the catalogue's own entries
    if (auto* bag = item->gameObject().GetComponent<ItemBackpack>()) {
      n += InText(host, bag->SyncItemdata, position);
    } else if (item->ItemID == entry->ItemID) {
      n += item->Quantity.Get();
    }
  }
  return n;
}

class ContainerRaces : public TwoPlayers {
 protected:
  void SetUp() override {
    TwoPlayers::SetUp();
    hostBox = Stocker(*match.host, "Stock Box");
    clientBox = Stocker(*match.client, "Stock Box");
    ASSERT_TRUE(hostBox && clientBox);
    // Both players have the box open, as the interaction ray opens it for each.
    ContainerAccess::Of(match.host->rt).Open(match.ClientConnection(), *hostBox->inventory);
    ContainerAccess::Of(match.host->rt).Open(0, *hostBox->inventory);
    clientBody->inventory->PeerTrade = hostBox->inventory;
    hostsOwn->inventory->PeerTrade = hostBox->inventory;
    mine->inventory->PeerTrade = clientBox->inventory;
    mine->inventory->Limited = hostsOwn->inventory->Limited = false;
  }
  // The box slot holding catalogue entry `position`, on the client's copy and on the host.
  Slot BoxSlot(ItemStocker& box, CharacterDevice& device, int position) {
    for (const Slot& s : box.inventory->Items) {
      if (s && s->Item && s->Item.Get() == device.Catalogue()->GetItem(position)) return s;
    }
    return nullptr;
  }
  int Total(int position) {
    return Everywhere(match, {{match.client.get(), mine->inventory.Get()}, {match.host.get(), hostsOwn->inventory.Get()}},
                      position);
  }
  ItemStocker* hostBox = nullptr;
  ItemStocker* clientBox = nullptr;
};

// Two players reach for the box's last stack in the same host frame; then one swaps an own item onto
// a box slot the other emptied on the way. Each race ends with every item in one place.
TEST_F(ContainerRaces, TheLastStackAndASlotEmptiedOnTheWayEndInOnePlaceEach) {
  {
    eng::Runtime::Scope scope(match.host->rt);
    hostBox->inventory->AddItemByItemData(match.host->Catalogue()->GetItem(kAmmo), 5, -1, -1);
  }
  ASSERT_TRUE(match.StepUntil([&] { return Held(*match.client, clientBox->inventory.Get(), kAmmo) == 5; }));
  const int ammo = Total(kAmmo), rifles = Total(kRifle);
  const int carried = Held(*match.host, hostsOwn->inventory.Get(), kAmmo) + Held(*match.client, mine->inventory.Get(), kAmmo);
  const uint64_t raced = match.host->net->counters().racedRequests;
  {
    eng::Runtime::Scope scope(match.client->rt);
    ASSERT_TRUE(exchange::MoveOutOfContainer(*mine->inventory, BoxSlot(*clientBox, *match.client, kAmmo), 5));
  }
  match.client->rt.Step(kFrame);  // on its way
  {
    eng::Runtime::Scope scope(match.host->rt);
    ASSERT_TRUE(exchange::MoveOutOfContainer(*hostsOwn->inventory, BoxSlot(*hostBox, *match.host, kAmmo), 5));
  }
  match.Step(10);
  EXPECT_EQ(Total(kAmmo), ammo) << "no ammunition made or lost";
  EXPECT_EQ(Held(*match.host, hostBox->inventory.Get(), kAmmo), 0);
  EXPECT_EQ(Held(*match.host, hostsOwn->inventory.Get(), kAmmo) + Held(*match.client, mine->inventory.Get(), kAmmo),
            carried + 5) << "one of them has the stack";
  EXPECT_EQ(match.host->net->counters().racedRequests, raced + 1) << "the slower take is counted as a race";

  // The box shows a bandage stack to both; the host's player takes it while the client's swap of a
  // rifle onto that slot is on the way.
  {
    eng::Runtime::Scope scope(match.host->rt);
    hostBox->inventory->AddItemByItemData(match.host->Catalogue()->GetItem(kBandage), 3, -1, -1);
  }
  Slot rifle;
  {
    eng::Runtime::Scope scope(match.client->rt);
    rifle = mine->inventory->AddItemByItemData(match.client->Catalogue()->GetItem(kRifle), 1, -1, -1);
  }
  ASSERT_TRUE(rifle);
  ASSERT_TRUE(match.StepUntil([&] {
    return Held(*match.client, clientBox->inventory.Get(), kBandage) == Held(*match.host, hostBox->inventory.Get(), kBandage);
  }));
  const int bandages = Total(kBandage), riflesNow = Total(kRifle);
  EXPECT_EQ(riflesNow, rifles + 1);
  {
    eng::Runtime::Scope scope(match.client->rt);
    Slot seen = BoxSlot(*clientBox, *match.client, kBandage);
    ASSERT_TRUE(exchange::SwapSlots(*mine->inventory, *mine->inventory, rifle, *clientBox->inventory, seen));
  }
  match.client->rt.Step(kFrame);
  {
    eng::Runtime::Scope scope(match.host->rt);
    Slot stack = BoxSlot(*hostBox, *match.host, kBandage);
    ASSERT_TRUE(stack);
    ASSERT_TRUE(exchange::MoveOutOfContainer(*hostsOwn->inventory, stack, stack->Num));
  }
  match.Step(10);
  EXPECT_EQ(Total(kBandage), bandages) << "no bandage made or lost";
  EXPECT_EQ(Total(kRifle), riflesNow) << "the rifle is in one place";
  EXPECT_EQ(Held(*match.client, mine->inventory.Get(), kRifle), 1) << "the refused swap gave the rifle back";
  EXPECT_EQ(match.host->net->counters().racedRequests, raced + 2);
  EXPECT_EQ(Refused(*match.host), 0u) << "honest races are not counted as cheats";
}

// The owner's periodic save falls between its take from the box and the host's answer, and another
// player emptied the box first: the save would give the host's record of the player the stack the
// other player holds, and a player who then drops out comes back with it too. The save waits for
// the answer.
TEST_F(ContainerRaces, ASaveMadeWhileATakeIsOnItsWayWaitsForTheHostsAnswer) {
  for (CharacterDevice* device : {match.host.get(), match.client.get()}) {
    eng::Runtime::Scope scope(device->rt);
    device->rt.CreateObject("Save")->AddComponent<PlayerSave>();
  }
  auto* link = mine->gameObject().GetComponent<CharacterSaveLink>();
  ASSERT_NE(link, nullptr);
  clientBody->UserName = match.client->manager->UserName;  // as the player's connector tells the host
  match.Step(2);
  const std::string key = RecordKey(clientBody->UserID.Get(), clientBody->CharacterKey.Get(), clientBody->UserName.Get());
  auto recorded = [&] {
    return InText(*match.host, match.host->rt.FindObjectOfType<PlayerSave>()->ReadData(key).ItemData, kAmmo);
  };
  {
    eng::Runtime::Scope scope(match.client->rt);
    mine->inventory->AddItemByItemData(match.client->Catalogue()->GetItem(kAmmo), 3, -1, -1);
    link->SaveCharacterData(true);
  }
  {
    eng::Runtime::Scope scope(match.host->rt);
    hostBox->inventory->AddItemByItemData(match.host->Catalogue()->GetItem(kAmmo), 5, -1, -1);
  }
  ASSERT_TRUE(match.StepUntil([&] { return Held(*match.client, clientBox->inventory.Get(), kAmmo) == 5; }));
  match.Step(2);  // the save has reached the host
  const int kept = recorded();
  ASSERT_EQ(kept, Held(*match.client, mine->inventory.Get(), kAmmo));
  const int hostPlayer = Held(*match.host, hostsOwn->inventory.Get(), kAmmo);
  {
    eng::Runtime::Scope scope(match.client->rt);
    ASSERT_TRUE(exchange::MoveOutOfContainer(*mine->inventory, BoxSlot(*clientBox, *match.client, kAmmo), 5));
    EXPECT_TRUE(mine->inventory->ExchangeAwaitingAnswer());
    link->SaveCharacterData(true);  // the periodic save, in the same frame
  }
  {
    eng::Runtime::Scope scope(match.host->rt);
    ASSERT_TRUE(exchange::MoveOutOfContainer(*hostsOwn->inventory, BoxSlot(*hostBox, *match.host, kAmmo), 5));
  }
  ASSERT_TRUE(match.StepUntil([&] { return !mine->inventory->ExchangeAwaitingAnswer(); }, 20));
  match.Step(3);
  // The player drops out here: what it comes back with is the host's record.
  EXPECT_EQ(Held(*match.host, hostsOwn->inventory.Get(), kAmmo), hostPlayer + 5);
  EXPECT_EQ(Held(*match.client, mine->inventory.Get(), kAmmo), kept) << "the take the host refused was undone";
  EXPECT_EQ(recorded(), kept) << "the record holds no copy of the stack the other player took";
  EXPECT_EQ(recorded() + Held(*match.host, hostsOwn->inventory.Get(), kAmmo) + Held(*match.host, hostBox->inventory.Get(), kAmmo),
            kept + hostPlayer + 5);

  // An accepted exchange is answered as well, and a save held for it goes out with the answer.
  {
    eng::Runtime::Scope scope(match.client->rt);
    ASSERT_TRUE(exchange::MoveIntoContainer(*mine->inventory, mine->inventory->GetItemCollectorByItemIndex(kAmmo), 1));
    link->SaveCharacterData(true);
  }
  ASSERT_TRUE(match.StepUntil([&] { return !mine->inventory->ExchangeAwaitingAnswer(); }, 20));
  match.Step(3);
  EXPECT_EQ(recorded(), kept - 1);
  EXPECT_EQ(Held(*match.host, hostBox->inventory.Get(), kAmmo), 1);
}

// On the local road the player's record is in its own store and the box in the host's: the record
// is saved as soon as the host answers an exchange, not up to a save interval later (a game killed
// in between would keep both the record's items and the box's).
TEST_F(ContainerRaces, OnTheLocalRoadTheRecordFollowsAnAnsweredExchangeAtOnce) {
  {
    eng::Runtime::Scope scope(match.client->rt);
    match.client->rt.CreateObject("Save")->AddComponent<PlayerSave>();
  }
  auto* link = mine->gameObject().GetComponent<CharacterSaveLink>();
  ASSERT_NE(link, nullptr);
  PlayerSave* local = match.client->rt.FindObjectOfType<PlayerSave>();
  const std::string key = RecordKey(match.client->manager->UserID, mine->CharacterKey.Get(), match.client->manager->UserName);
  auto recorded = [&] { return InText(*match.client, local->ReadData(key).ItemData, kAmmo); };
  Slot ammo;
  {
    eng::Runtime::Scope scope(match.client->rt);
    ammo = mine->inventory->AddItemByItemData(match.client->Catalogue()->GetItem(kAmmo), 3, -1, -1);
    link->SaveCharacterData(false);
  }
  const int kept = recorded();
  ASSERT_EQ(kept, Held(*match.client, mine->inventory.Get(), kAmmo));
  {
    eng::Runtime::Scope scope(match.client->rt);
    ASSERT_TRUE(exchange::MoveIntoContainer(*mine->inventory, ammo, 2));
  }
  ASSERT_TRUE(match.StepUntil([&] { return !mine->inventory->ExchangeAwaitingAnswer(); }, 20));
  EXPECT_EQ(recorded(), kept - 2) << "saved with the answer";
  EXPECT_EQ(Held(*match.host, hostBox->inventory.Get(), kAmmo), 2);
}

// Two pickers in one host frame, counted everywhere: a world item and a dead player's backpack.
TEST_F(TwoPlayers, TwoPickersInOneFrameMakeNoItemCounted) {
  auto total = [&](int position) {
    return Everywhere(match, {{match.client.get(), mine->inventory.Get()}, {match.host.get(), hostsOwn->inventory.Get()}},
                      position);
  };
  eng::GameObject* copy = DropItem(match, kAmmo, 9, {0.5f, 0, -3});
  ASSERT_NE(copy, nullptr);
  const int before = total(kAmmo);
  {
    eng::Runtime::Scope scope(match.host->rt);
    copy->GetComponent<ItemData>()->Pickup(clientBody->gameObject());
    copy->GetComponent<ItemData>()->Pickup(hostsOwn->gameObject());
  }
  match.Step(8);
  EXPECT_EQ(total(kAmmo), before) << "the world item";

  // The client dies: its bandages go into a backpack, which both grab in one frame.
  {
    eng::Runtime::Scope scope(match.client->rt);
    mine->inventory->AddItemByItemData(match.client->Catalogue()->GetItem(kBandage), 4, -1, -1);
  }
  match.Step(2);
  const int bandages = total(kBandage);
  {
    eng::Runtime::Scope scope(match.host->rt);
    clientBody->ApplyDamage(255, {0, 0, 1}, -1, 0);
  }
  ItemBackpack* bag = nullptr;
  ASSERT_TRUE(match.StepUntil([&] { return (bag = match.host->rt.FindObjectOfType<ItemBackpack>()) != nullptr; }, 50));
  match.Step(3);
  EXPECT_EQ(total(kBandage), bandages) << "moved from the body into the bag";
  {
    eng::Runtime::Scope scope(match.host->rt);
    bag->Pickup(hostsOwn->gameObject());
    bag->Pickup(clientBody->gameObject());
    bag->Pickup(hostsOwn->gameObject());
  }
  match.Step(8);
  EXPECT_EQ(total(kBandage), bandages) << "the backpack";
}

// The host's store between frames is what a host killed at that moment leaves. An exchange changes
// the box's record and the record the host keeps of the player: every frame's store holds each item
// in exactly one of them.
TEST(WorldContainers, AHostKilledAtAnyFrameOfAnExchangeLeavesEachItemInOneRecord) {
  StoreFile file;
  CharacterMatch match(true, kItemsWorld, file.path());
  ASSERT_TRUE(WorldIn(match));
  eng::GameObject* saves = nullptr;
  {
    eng::Runtime::Scope scope(match.host->rt);
    saves = match.host->rt.CreateObject("Save");
    saves->AddComponent<PlayerSave>();
  }
  HumanCharacter& body = match.SpawnPlayer(match.ClientConnection(), {0, 0, -1}, kFPSPlayerTemplate);
  HumanCharacter* mine = match.OnClient(body);
  ASSERT_NE(mine, nullptr);
  ASSERT_TRUE(match.StepUntil([&] { return mine->IsMine; }));
  ItemStocker* hostBox = Stocker(*match.host, "Stock Box");
  ItemStocker* clientBox = Stocker(*match.client, "Stock Box");
  ContainerAccess::Of(match.host->rt).Open(match.ClientConnection(), *hostBox->inventory);
  body.inventory->PeerTrade = hostBox->inventory;
  mine->inventory->PeerTrade = clientBox->inventory;
  mine->inventory->Limited = false;

  // The player carries 6 ammunition, and the host's record of it says so (its last save).
  const std::string key = RecordKey(body.UserID.Get(), body.CharacterKey.Get(), body.UserName.Get());
  Slot carried;
  {
    eng::Runtime::Scope scope(match.client->rt);
    carried = mine->inventory->AddItemByItemData(match.client->Catalogue()->GetItem(kAmmo), 6, -1, -1);
  }
  {
    eng::Runtime::Scope scope(match.host->rt);
    PlayerSaveData record;
    record.UID = body.UserID.Get();
    record.CharacterKey = body.CharacterKey.Get();
    record.PlayerName = body.UserName.Get();
    record.ItemData = WriteInventoryText({{match.host->Catalogue()->GetItem(kAmmo)->ItemID, 6, -1, -1}});
    saves->GetComponent<PlayerSave>()->WriteData(record);
  }
  match.Step(3);

  const std::string snapshot = file.path() + ".killed";
  auto storedTotal = [&] {
    // The file and its write-ahead log as they stand between two frames.
    for (const char* side : {"", "-wal"}) {
      std::filesystem::remove(snapshot + side);
      if (std::filesystem::exists(file.path() + side)) std::filesystem::copy_file(file.path() + side, snapshot + side);
    }
    auto store = eng::KeyValueStore::Open(snapshot, {});
    EXPECT_NE(store, nullptr);
    if (!store) return -1;
    const std::string carriedText = store->GetCheckedOrOlderString("ITEM_" + key).value_or("");
    return InText(*match.host, carriedText, kAmmo) + InText(*match.host, store->GetString("test-stock"), kAmmo);
  };
  const int before = storedTotal();
  EXPECT_EQ(before, 6 + Held(*match.host, hostBox->inventory.Get(), kAmmo));

  // Four into the box, then two back out; the host is "killed" after each of its frames.
  {
    eng::Runtime::Scope scope(match.client->rt);
    ASSERT_TRUE(exchange::MoveIntoContainer(*mine->inventory, carried, 4));
  }
  for (int frame = 0; frame < 6; ++frame) {
    match.Step();
    EXPECT_EQ(storedTotal(), before) << "after host frame " << frame << " of the move into the box";
  }
  ASSERT_EQ(Held(*match.host, hostBox->inventory.Get(), kAmmo), before - 6 + 4);
  ASSERT_TRUE(match.StepUntil([&] { return Held(*match.client, clientBox->inventory.Get(), kAmmo) >= 4; }));
  {
    eng::Runtime::Scope scope(match.client->rt);
    Slot inBox;
    for (const Slot& s : clientBox->inventory->Items) {
      if (s && s->Item.Get() == match.client->Catalogue()->GetItem(kAmmo)) inBox = s;
    }
    ASSERT_TRUE(exchange::MoveOutOfContainer(*mine->inventory, inBox, 2));
  }
  for (int frame = 0; frame < 6; ++frame) {
    match.Step();
    EXPECT_EQ(storedTotal(), before) << "after host frame " << frame << " of the move out of the box";
  }
  EXPECT_EQ(Held(*match.client, mine->inventory.Get(), kAmmo), 4);
  for (const char* side : {"", "-wal", "-shm"}) std::filesystem::remove(snapshot + side);
}

// ---- a modified client ----------------------------------------------------------------------------

TEST_F(TwoPlayers, AModifiedClientsPickupRequestsAreRefusedAndCounted) {
  eng::GameObject* item = DropItem(match, kAmmo, 4, {0.5f, 0, -3});
  eng::GameObject* far = DropItem(match, kAmmo, 4, {30, 0, 30});
  ASSERT_TRUE(item && far);
  eng::Ref<eng::GameObject> itemRef(item), farRef(far);
  auto onClient = [&](eng::GameObject* hostObj) {
    return match.client->net->FindLocalObject(hostObj->GetComponent<eng::net::NetworkIdentity>()->netId());
  };
  eng::GameObject* coin = match.host->rt.FindGameObjectsWithTag("Coin").front();
  coin->transform().SetPosition({30, 0.8f, 30});
  match.Step(2);
  auto* collector = mine->gameObject().GetComponent<CoinCollector>();
  auto* droper = mine->gameObject().GetComponent<CharacterItemDroper>();
  struct Case {
    const char* what;
    std::function<void()> send;
  } cases[] = {
      {"an item never handed to it taken", [&] { mine->Command(&CharacterSystem::CmdPickupTaken, std::string("QN0"), eng::Ref<eng::GameObject>(onClient(item)), true); }},
      {"a coin out of reach", [&] { collector->Command(&CoinCollector::CmdPickupCoin, eng::Ref<eng::GameObject>(onClient(coin))); }},
      {"an item called a coin", [&] { collector->Command(&CoinCollector::CmdPickupCoin, eng::Ref<eng::GameObject>(onClient(item))); }},
      {"a backpack while alive", [&] { droper->Command(&CharacterItemDroper::CmdDropItem, std::string("QN2,|1,|-1,|-1,")); }},
      {"an object out of reach", [&] { mine->Command(&CharacterSystem::CmdDirectObjectInteractive, eng::Ref<eng::GameObject>(onClient(far))); }},
  };
  for (const Case& c : cases) {
    const uint64_t before = Refused(*match.host);
    {
      eng::Runtime::Scope scope(match.client->rt);
      c.send();
    }
    match.Step(4);
    EXPECT_EQ(Refused(*match.host), before + 1) << c.what;
  }
  EXPECT_TRUE(itemRef) << "the item still lies there";
  EXPECT_TRUE(farRef);
  EXPECT_EQ(match.host->rt.FindObjectOfType<ItemBackpack>(), nullptr);
  EXPECT_EQ(ReadGold(match.client->rt.store()), 0);
  EXPECT_EQ(Held(*match.client, mine->inventory.Get(), kAmmo), 0);

  // Dead: one bag for the death, a second one refused.
  {
    eng::Runtime::Scope scope(match.host->rt);
    clientBody->ApplyDamage(255, {0, 0, 1}, -1, 0);
  }
  match.Step(6);
  const uint64_t before = Refused(*match.host);
  {
    eng::Runtime::Scope scope(match.client->rt);
    droper->Command(&CharacterItemDroper::CmdDropItem, std::string("QN2,|1,|-1,|-1,"));
  }
  match.Step(4);
  EXPECT_EQ(Refused(*match.host), before + 1) << "a second backpack for one death";
}

}  // namespace
}  // namespace game

namespace game {
namespace {

using namespace game::testing;

// What a death leaves: the fixed loot of the body, and every slot of a container's inventory.
TEST(WorldDrops, ADeadBodyDropsItsLootAndAContainerItsContents) {
  CharacterMatch match(true, kItemsWorld);
  ASSERT_TRUE(WorldIn(match));
  HumanCharacter& zombie = match.SpawnAI({8, 0, 8});
  ItemDropAfterDead* loot = nullptr;
  {
    eng::Runtime::Scope scope(match.host->rt);
    loot = zombie.gameObject().AddComponent<ItemDropAfterDead>();
    loot->Item = {eng::Ref<ItemData>(match.host->Catalogue()->GetItem(kAmmo))};
    loot->DropNum = {12};
  }
  match.Step(2);
  auto lying = [](CharacterDevice& d, int num) {
    int n = 0;
    for (auto* item : d.rt.FindObjectsOfType<ItemData>()) {
      n += item->ItemName == d.Catalogue()->GetItem(kAmmo)->ItemName && item->Quantity.Get() == num &&
           item->gameObject().activeInHierarchy();
    }
    return n;
  };
  {
    eng::Runtime::Scope scope(match.host->rt);
    zombie.ApplyDamage(255, {0, 0, 1}, -1, 0);
  }
  match.Step(4);
  EXPECT_EQ(lying(*match.host, 12), 1) << "the body's loot, with its count";
  EXPECT_EQ(lying(*match.client, 12), 1);

  // A container's contents, stored ones included, come out one copy per slot.
  ItemStocker* crate = Stocker(*match.host, "Ammo Crate");
  {
    eng::Runtime::Scope scope(match.host->rt);
    auto* drop = crate->gameObject().AddComponent<ItemDropAfterDead>();
    drop->DropItem();
  }
  match.Step(4);
  EXPECT_EQ(lying(*match.client, 3), 1) << "the crate's three rounds";
}

// An item that goes to the first player as soon as it is made: only the host hands it out.
struct PickupCounter : eng::Behaviour {
  VK_COMPONENT(PickupCounter)
  int asked = 0;
  void PickupItemCallback(eng::Ref<ItemData>) { ++asked; }
  static void Describe(auto& t) { t.Method("PickupItemCallback", &PickupCounter::PickupItemCallback); }
};

TEST_F(TwoPlayers, AnAutomaticPickupHappensOnTheHostOnly) {
  eng::RegisterType<PickupCounter>();
  std::vector<PickupCounter*> onClient;  // on every player body the client sees
  {
    eng::Runtime::Scope scope(match.client->rt);
    for (eng::GameObject* body : match.client->rt.FindGameObjectsWithTag("Player")) {
      onClient.push_back(body->AddComponent<PickupCounter>());
    }
  }
  ASSERT_EQ(onClient.size(), 2u);
  for (CharacterDevice* d : {match.host.get(), match.client.get()}) d->Catalogue()->GetItem(kBandage)->Diario = true;
  // Nobody has room, so the copy stays in the world long enough for every copy of it to start.
  hostsOwn->inventory->LimitedSlot = 0;
  mine->inventory->LimitedSlot = 0;
  eng::Ref<eng::GameObject> stays(DropItem(match, kBandage, 1, {5, 0, 5}));
  ASSERT_TRUE(stays);
  match.Step(8);
  ASSERT_TRUE(stays) << "nobody had room";
  int seen = 0;
  for (auto* item : match.client->rt.FindObjectsOfType<ItemData>()) seen += item->Diario && item->gameObject().activeInHierarchy();
  EXPECT_GE(seen, 1) << "the client has its copy";
  for (PickupCounter* c : onClient) EXPECT_EQ(c->asked, 0) << "a client's copy hands out nothing";
}

}  // namespace
}  // namespace game
