// A client exchanging items with a storage box that the host holds, over the in-memory network.
#include <algorithm>

#include <gtest/gtest.h>

#include "items/ContainerAccess.h"
#include "items/InventoryExchange.h"
#include "items/ItemSticker.h"
#include "items/tests/ItemWorld.h"

namespace game {
namespace {

using namespace game::testing;

class ContainerExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_unique<ItemWorld>(ItemWorld::Role::Host, &network);
    client = std::make_unique<ItemWorld>(ItemWorld::Role::Client, &network);
    ASSERT_TRUE(StepUntil([&] { return client->net->clientReady() && client->Bind() && client->container->isClient(); }));
    ASSERT_EQ(host->net->Connections().size(), 2u);
    connection = host->net->Connections().back();

    // The host makes the client's character and hands it over.
    eng::Runtime::Scope s(host->rt);
    eng::GameObject* body = host->rt.Instantiate(host->rt.templates().Find("items/Survivor"), {0, 0, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_TRUE(host->net->AddPlayerForConnection(connection, *body));
    hostCopy = body->GetComponent<CharacterInventory>();
    ASSERT_TRUE(StepUntil([&] { return Mine() != nullptr; }));
    mine = Mine();

    // Opening the box: the host records it and links the two inventories on both sides.
    hostCopy->PeerTrade = host->container;
    ContainerAccess::Of(host->rt).Open(connection, *host->container);
    mine->PeerTrade = client->container;
    mine->Limited = false;
    eng::Runtime::Scope c(client->rt);
    ammo = mine->AddItemByItemData(client->Item(kAmmo), 10, -1, 0);
  }

  CharacterInventory* Mine() {
    for (auto* inv : client->rt.FindObjectsOfType<CharacterInventory>()) {
      if (inv->isLocalPlayer()) return inv;
    }
    return nullptr;
  }

  bool StepUntil(const std::function<bool()>& done, int frames = 300) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      host->Step();
      client->Step();
    }
    return done();
  }
  void StepBoth(int frames = 10) {
    for (int i = 0; i < frames; ++i) {
      host->Step();
      client->Step();
    }
  }
  int HostContainerCount(int position) { return host->container->GetItemNumByIndex(position); }

  eng::net::MemoryNetwork network;
  std::unique_ptr<ItemWorld> host, client;
  int connection = -1;
  CharacterInventory* hostCopy = nullptr;
  CharacterInventory* mine = nullptr;
  Slot ammo;
};

TEST_F(ContainerExchange, OwnSlotIntoTheContainerAndBack) {
  eng::Runtime::Scope c(client->rt);
  mine->AddItemByCollectorSync(ammo, 3, -1);
  mine->RemoveItemByCollector(ammo, 3);
  EXPECT_EQ(ammo->Num, 7) << "the local half happens at once";
  StepBoth();
  EXPECT_EQ(HostContainerCount(kAmmo), 3);
  EXPECT_TRUE(host->rt.log().Contains("***Reciev Trad from QN0"));

  // Back out again: the client adds locally, the host takes from the box's slot at that position.
  Slot boxSlot = std::make_shared<ItemCollector>();
  boxSlot->Item = client->Item(kAmmo);
  boxSlot->Num = 3;
  client->container->Items.push_back(boxSlot);  // what the box's own text would have shown the client
  ASSERT_TRUE(mine->AddItemTest(boxSlot, 2));
  mine->AddItemByCollector(boxSlot, 2, -1);
  mine->RemoveItemByCollectorSync(boxSlot, 2);
  StepBoth();
  EXPECT_EQ(HostContainerCount(kAmmo), 1);
  EXPECT_EQ(mine->GetItemNum(client->Item(kAmmo)), 9);
  EXPECT_EQ(hostCopy->ExchangeRefusals(), 0);
}

TEST_F(ContainerExchange, RefusedExchangesLoseAndDuplicateNothing) {
  eng::Runtime::Scope c(client->rt);
  // The player walked off: the host no longer lets this connection reach into the box, and hands back
  // what the client took out of its own inventory.
  ContainerAccess::Of(host->rt).Close(connection);
  mine->AddItemByCollectorSync(ammo, 4, -1);
  mine->RemoveItemByCollector(ammo, 4);
  StepBoth();
  EXPECT_EQ(HostContainerCount(kAmmo), 0);
  EXPECT_EQ(ammo->Num, 10) << "refused items come back";
  EXPECT_GE(hostCopy->ExchangeRefusals(), 1);
  EXPECT_EQ(host->net->counters().racedRequests, 1u) << "an honest client may walk off: counted as a race";
  EXPECT_EQ(host->net->counters().refusedRequests, 0u);

  // A removal naming what the client believes is in slot 0, when the slot holds something else.
  ContainerAccess::Of(host->rt).Open(connection, *host->container);
  {
    eng::Runtime::Scope h(host->rt);
    host->container->AddItemByItemData(host->Item(kBandage), 2, -1, -1);
  }
  Slot believed = std::make_shared<ItemCollector>();
  believed->Item = client->Item(kRifle);
  believed->Num = 1;
  client->container->Items.push_back(believed);
  mine->AddItemByCollector(believed, 1, -1);
  mine->RemoveItemByCollectorSync(believed, 1);
  StepBoth();
  EXPECT_EQ(HostContainerCount(kBandage), 2) << "the bandages stay in the box";
  EXPECT_EQ(mine->GetItemNum(client->Item(kRifle)), 0) << "the rifle that was never there is taken back";
  EXPECT_EQ(host->net->counters().racedRequests, 2u) << "another player may have taken the slot";

  // The box filled up on the way: the put comes back, counted as a race.
  host->container->Limited = true;
  host->container->LimitedSlot = host->container->UsedSlots();
  Slot pistol = mine->AddItemByItemData(client->Item(kPistol), 1, -1, -1);
  ASSERT_TRUE(pistol);
  ASSERT_TRUE(exchange::MoveIntoContainer(*mine, pistol, 1));
  StepBoth();
  EXPECT_EQ(mine->GetItemNum(client->Item(kPistol)), 1) << "the pistol the full box refused came back";
  EXPECT_EQ(HostContainerCount(kPistol), 0);
  EXPECT_EQ(host->net->counters().racedRequests, 3u);
  EXPECT_TRUE(host->rt.log().Contains("command CmdAddItemSync from connection", eng::LogLevel::Warning));
  host->container->Limited = false;

  // Bad counts and unknown items are refused outright.
  const int before = hostCopy->ExchangeRefusals();
  mine->Command(&CharacterInventory::CmdAddItemSync, std::string("QN404"), 1, -1, -1, -1);
  mine->Command(&CharacterInventory::CmdAddItemSync, std::string("QN1"), 0, -1, -1, -1);
  mine->Command(&CharacterInventory::CmdPutCollector, std::string("QN1"), 0, -5, -1, std::string(), 0, false);
  StepBoth();
  EXPECT_EQ(hostCopy->ExchangeRefusals(), before + 3);
  EXPECT_EQ(HostContainerCount(kBandage), 2);
}

// Items the box refused go back into the slot they left, not the first slot with that id (which may
// be a gun with its own magazine); the client never asks for more than the slot holds.
TEST_F(ContainerExchange, RefusedItemsGoBackToTheSlotTheyCameFrom) {
  eng::Runtime::Scope c(client->rt);
  Slot second = std::make_shared<ItemCollector>();
  second->Item = client->Item(kAmmo);
  second->ItemIndex = kAmmo;
  second->Num = 5;
  mine->Items.push_back(second);
  ContainerAccess::Of(host->rt).Close(connection);
  mine->AddItemByCollectorSync(second, 3, -1);
  mine->RemoveItemByCollector(second, 3);
  EXPECT_EQ(second->Num, 2);
  StepBoth();
  EXPECT_EQ(ammo->Num, 10) << "the first slot with that id is left alone";
  EXPECT_EQ(second->Num, 5) << "the three came back here";

  // Open again: asking for more than the slot holds puts only what it holds.
  ContainerAccess::Of(host->rt).Open(connection, *host->container);
  mine->AddItemByCollectorSync(second, 50, -1);
  StepBoth();
  EXPECT_EQ(HostContainerCount(kAmmo), 5);
}

// A swap of an own slot with a box slot: the host checks the box slot held what the client took in
// exchange; when it did not, the client gets its own items back and loses what it never got.
TEST_F(ContainerExchange, APutIsCheckedAgainstWhatTheBoxSlotHeld) {
  {
    eng::Runtime::Scope h(host->rt);
    host->container->AddItemByItemData(host->Item(kBandage), 2, -1, -1);
  }
  eng::Runtime::Scope c(client->rt);
  Slot seen = std::make_shared<ItemCollector>();  // what a modified client claims the box holds
  seen->Item = client->Item(kRifle);
  seen->ItemIndex = kRifle;
  seen->Num = 1;
  client->container->Items.push_back(seen);
  const int ammoSlot = static_cast<int>(std::find(mine->Items.begin(), mine->Items.end(), ammo) - mine->Items.begin());
  // The host cannot tell this from another player's exchange with the slot coming first: a race.
  const uint64_t raced = host->net->counters().racedRequests;
  mine->PutCollectorSync(ammo, 0);
  mine->PutCollector(seen, ammoSlot);  // the own slot takes the rifle in exchange
  EXPECT_EQ(mine->GetItemNum(client->Item(kRifle)), 1);
  StepBoth();
  EXPECT_EQ(HostContainerCount(kBandage), 2) << "the box keeps its bandages";
  EXPECT_EQ(HostContainerCount(kAmmo), 0);
  EXPECT_EQ(mine->GetItemNum(client->Item(kRifle)), 0) << "the rifle the box never held is taken back";
  EXPECT_EQ(mine->GetItemNum(client->Item(kAmmo)), 10) << "the ammunition comes back";
  EXPECT_EQ(host->net->counters().racedRequests, raced + 1);

  // Seen as it is, the same swap goes through.
  seen->Item = client->Item(kBandage);
  seen->ItemIndex = kBandage;
  seen->Num = 2;
  Slot own = mine->GetItemCollectorByItemIndex(kAmmo);
  ASSERT_TRUE(own);
  mine->PutCollectorSync(own, 0);
  StepBoth();
  EXPECT_EQ(HostContainerCount(kAmmo), 10);
  EXPECT_EQ(HostContainerCount(kBandage), 0);
}

TEST_F(ContainerExchange, TakingMoreThanTheBoxStillHoldsGivesOnlyWhatWasThere) {
  // Someone else took from the stack meanwhile: the client saw 6, the box holds 4 by the time the
  // removal arrives. The box gives its 4 and the client hands back the 2 it never received.
  {
    eng::Runtime::Scope h(host->rt);
    host->container->AddItemByItemData(host->Item(kAmmo), 4, -1, -1);
  }
  eng::Runtime::Scope c(client->rt);
  Slot seen = std::make_shared<ItemCollector>();
  seen->Item = client->Item(kAmmo);
  seen->Num = 6;
  client->container->Items.push_back(seen);
  ASSERT_TRUE(mine->AddItemTest(seen, 6));
  mine->AddItemByCollector(seen, 6, -1);
  mine->RemoveItemByCollectorSync(seen, 6);
  StepBoth();
  EXPECT_EQ(HostContainerCount(kAmmo), 0);
  EXPECT_EQ(mine->GetItemNum(client->Item(kAmmo)), 14) << "10 of its own and the 4 the box held";
}

TEST_F(ContainerExchange, ACommandOnSomeoneElsesInventoryIsRefused) {
  // The client sends a command on the box itself, which it does not own.
  eng::Runtime::Scope c(client->rt);
  client->container->Command(&CharacterInventory::CmdUpdateOtherInventory, std::string("1,2,"));
  StepBoth();
  EXPECT_EQ(host->container->StickerTextData.Get(), "");
  // Refused where it was sent, or by the host when it arrived; never carried out.
  EXPECT_TRUE(host->net->counters().TotalDropped() >= 1u || client->rt.log().Contains("not allowed"));
}

TEST_F(ContainerExchange, WornEquipmentReachesTheHost) {
  eng::Runtime::Scope c(client->rt);
  mine->AddItemByItemData(client->Item(kHelmet), 1, -1, -1);  // auto-equips on the head
  mine->UpdateInventoryToAll();
  ASSERT_TRUE(StepUntil([&] { return hostCopy->itemStickers[0]->ItemIndex == kHelmet; }));
  EXPECT_EQ(hostCopy->StickerTextData.Get().rfind("4,", 0), 0u);

  // A text over the cap changes nothing on the host and is refused where it is counted.
  const std::string worn = hostCopy->StickerTextData.Get();
  const uint64_t refused = host->net->counters().refusedRequests;
  mine->Command(&CharacterInventory::CmdUpdateOtherInventory, std::string(CharacterInventory::kMaxEquipmentTextLength + 1, '7'));
  StepBoth(5);
  EXPECT_EQ(hostCopy->StickerTextData.Get(), worn);
  EXPECT_EQ(hostCopy->itemStickers[0]->ItemIndex, kHelmet);
  EXPECT_EQ(host->net->counters().refusedRequests, refused + 1);
  EXPECT_TRUE(host->rt.log().Contains("equipment text of", eng::LogLevel::Warning));
}

// The host cannot see what a client holds, but refuses a drop no hand could make: nothing, an item
// the catalogue does not know, a place out of reach, or more drops a second than a hand makes.
TEST_F(ContainerExchange, ADropNoHandCouldMakeIsRefused) {
  auto worldItems = [&] { return host->rt.FindObjectsOfType<ItemData>().size(); };
  const std::string ammoId = client->Item(kAmmo)->ItemID;
  const glm::quat none(1, 0, 0, 0);
  struct Case {
    const char* why;
    std::string itemid;
    int num;
    glm::vec3 at;
  };
  const std::vector<Case> cases{
      {"count 0", ammoId, 0, {1, 0, 0}},
      {"negative count", ammoId, -5, {1, 0, 0}},
      {"unknown item", "QN999", 1, {1, 0, 0}},
      {"out of reach", ammoId, 1, {0, 0, 40}},
  };
  const size_t before = worldItems();
  for (const Case& c : cases) {
    const uint64_t refused = host->net->counters().refusedRequests;
    {
      eng::Runtime::Scope scope(client->rt);
      mine->Command(&CharacterInventory::CmdDropitem, c.itemid, -1, c.num, c.at, none);
    }
    StepBoth(5);
    EXPECT_EQ(host->net->counters().refusedRequests, refused + 1) << c.why;
    EXPECT_EQ(worldItems(), before) << c.why;
  }
  EXPECT_TRUE(host->rt.log().Contains("command CmdDropitem from connection", eng::LogLevel::Warning));

  const uint64_t refused = host->net->counters().refusedRequests;
  {
    eng::Runtime::Scope scope(client->rt);
    for (int i = 0; i < 7; ++i) mine->Command(&CharacterInventory::CmdDropitem, ammoId, -1, 1, glm::vec3(1, 0, 0), none);
  }
  StepBoth(3);
  EXPECT_EQ(worldItems(), before + CharacterInventory::kDropsPerSecond);
  EXPECT_EQ(host->net->counters().refusedRequests, refused + 2);
}

}  // namespace
}  // namespace game
