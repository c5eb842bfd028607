// Pick-ups through the character: the host hands a world item to the body's owner, the item lands in
// the owner's inventory exactly once and the world copy goes away everywhere; storage and backpacks
// are handed over the same way.
#include <gtest/gtest.h>

#include "characters/CharacterSeams.h"
#include "characters/PickupClaims.h"
#include "characters/tests/CharacterMatch.h"
#include "items/ContainerAccess.h"

namespace game {
namespace {

using namespace game::testing;

// Catalogue positions of the test world.
constexpr int kAmmo = 0, kRifle = 2;

// Each test starts with one body seen from both sides: hostCopy is the host's copy of a character
// that belongs to the client's user, and mine is the owner's copy of that same body.
class CharacterPickup : public ::testing::Test {
 protected:
  void SetUp() override {
    hostCopy = &match.SpawnPlayer(match.ClientConnection());
    mine = match.OnClient(*hostCopy);
    ASSERT_NE(mine, nullptr);
    // Ownership can reach the client later than the body itself, so the tests wait for IsMine
    // before they use the inventory.
    ASSERT_TRUE(match.StepUntil([&] { return mine->IsMine; }));
    ASSERT_NE(mine->inventory.Get(), nullptr);
    // The sound is set in the client's catalogue only, so the tests count plays on the client's
    // audio.
    match.client->Catalogue()->GetItem(kAmmo)->SoundPickup = eng::AudioClipAsset{"tone:700:0.05"};
  }

  // A world copy of a catalogue item, made on the host and spawned on the client.
  ItemData& Drop(int position, int quantity, const glm::vec3& where = {0.5f, 0, 0}) {
    eng::Runtime::Scope scope(match.host->rt);
    ItemData* entry = match.host->Catalogue()->GetItem(position);
    eng::GameObject* copy = match.host->rt.Instantiate(entry->gameObject(), where, glm::quat(1, 0, 0, 0));
    auto* item = copy->GetComponent<ItemData>();
    // The quantity is set before Spawn, so the item already holds it when the network first
    // announces it.
    item->SetupDrop(-1, quantity);
    match.host->net->Spawn(*copy);
    // Two frames let the spawn reach the client; tests look for the client's copy straight after
    // Drop.
    match.Step(2);
    return *item;
  }
  // Counts by name the objects that are alive and active, so an item that was merely hidden counts
  // as gone, just like a destroyed one.
  int Count(const std::string& name, CharacterDevice& device) {
    int n = 0;
    for (const auto& obj : device.rt.objects()) n += (obj->IsAlive() && obj->name == name && obj->activeSelf()) ? 1 : 0;
    return n;
  }

  CharacterMatch match;
  HumanCharacter* hostCopy = nullptr;
  HumanCharacter* mine = nullptr;
};

TEST_F(CharacterPickup, AnItemLandsInTheOwnersInventoryOnceAndLeavesTheWorld) {
  ItemData& item = Drop(kAmmo, 12);
  const std::string name = item.gameObject().name;
  // Without this baseline the zero counts at the end would also pass for an item that never
  // reached the client.
  ASSERT_EQ(Count(name, *match.client), 1);
  // A hand resting in the item's trigger picks it up on every physics step until it is gone.
  eng::Ref<ItemData> resting(&item);
  // The reference turns false once the item is destroyed, which ends the loop early and keeps
  // Pickup from being called on a dead object.
  for (int i = 0; i < 5 && resting; ++i) {
    eng::Runtime::Scope scope(match.host->rt);
    resting->Pickup(hostCopy->gameObject());
    // The second call comes before any step, so it meets a pick-up that is still waiting for the
    // owner's device.
    resting->Pickup(hostCopy->gameObject());
    match.Step();
  }
  match.Step(5);
  ItemData* ammo = match.client->Catalogue()->GetItem(kAmmo);
  // Exactly 12: a repeated hand-over would stack to 24 or more.
  EXPECT_EQ(mine->inventory->GetItemNum(ammo), 12);
  EXPECT_EQ(hostCopy->inventory->GetItemNum(match.host->Catalogue()->GetItem(kAmmo)), 0)
      << "the inventory lives on the owner's device";
  EXPECT_EQ(Count(name, *match.host), 0);
  EXPECT_EQ(Count(name, *match.client), 0);
  EXPECT_EQ(match.client->audio->CountPlays("tone:700:0.05"), 1);
  // A claim left behind after the item is gone would show up here.
  EXPECT_EQ(PickupClaims::Of(match.host->rt).Count(), 0);
}

TEST_F(CharacterPickup, TwoPlayersGrabbingOneItemGetOneCopy) {
  HumanCharacter& hostsOwn = match.SpawnPlayer(0, {1, 0, 0});
  ItemData& item = Drop(kRifle, 1);
  {
    eng::Runtime::Scope scope(match.host->rt);
    item.Pickup(hostCopy->gameObject());
    // No step runs between the two calls, so the second player asks while the first pick-up is
    // still undecided.
    item.Pickup(hostsOwn.gameObject());
  }
  match.Step(6);
  const int clientHas = mine->inventory->GetItemNum(match.client->Catalogue()->GetItem(kRifle));
  const int hostHas = hostsOwn.inventory->GetItemNum(match.host->Catalogue()->GetItem(kRifle));
  // The sum catches both failures: 2 means the rifle was duplicated, 0 means it was lost.
  EXPECT_EQ(clientHas + hostHas, 1);
  EXPECT_EQ(clientHas, 1) << "the first to reach it";
}

TEST_F(CharacterPickup, AnItemThatDoesNotFitStaysInTheWorldAndCanBeTakenLater) {
  // The limit is set on the owner's copy, because that is the inventory the item has to fit into.
  mine->inventory->LimitedSlot = 0;  // full
  ItemData& item = Drop(kAmmo, 3);
  const std::string name = item.gameObject().name;
  {
    eng::Runtime::Scope scope(match.host->rt);
    item.Pickup(hostCopy->gameObject());
  }
  // Six frames leave time for the offer to reach the client and the refusal to come back.
  match.Step(6);
  EXPECT_EQ(Count(name, *match.host), 1);
  EXPECT_EQ(Count(name, *match.client), 1);
  EXPECT_EQ(match.client->audio->CountPlays("tone:700:0.05"), 0) << "no sound for a refused pick-up";
  EXPECT_EQ(PickupClaims::Of(match.host->rt).Count(), 0) << "the item is free again";

  mine->inventory->LimitedSlot = 30;
  {
    eng::Runtime::Scope scope(match.host->rt);
    // The reference is still valid because the refused item was never destroyed; this second
    // attempt works only if its claim was released.
    item.Pickup(hostCopy->gameObject());
  }
  match.Step(6);
  EXPECT_EQ(mine->inventory->GetItemNum(match.client->Catalogue()->GetItem(kAmmo)), 3);
  EXPECT_EQ(Count(name, *match.host), 0);
}

TEST_F(CharacterPickup, TheHostsOwnPlayerPicksUpWithoutTheNetwork) {
  // Connection 0 is the host's own player, so owner and inventory are on the device that runs
  // Pickup.
  HumanCharacter& hostsOwn = match.SpawnPlayer(0, {1, 0, 0});
  ItemData& item = Drop(kAmmo, 4, {1.5f, 0, 0});
  const std::string name = item.gameObject().name;
  {
    eng::Runtime::Scope scope(match.host->rt);
    item.Pickup(hostsOwn.gameObject());
  }
  match.Step(4);
  EXPECT_EQ(hostsOwn.inventory->GetItemNum(match.host->Catalogue()->GetItem(kAmmo)), 4);
  // The client takes no part in the pick-up, yet its copy of the item must still disappear.
  EXPECT_EQ(Count(name, *match.client), 0);
}

TEST_F(CharacterPickup, ChoosingAnObjectDirectlyWorksOnlyWithinReach) {
  struct Case {
    glm::vec3 where;
    int expected;
  };
  // The far case must come first: both share one inventory, so after the near one the count would
  // already be 5 and the expected 0 could not hold.
  for (const Case c : {Case{{20, 0, 0}, 0}, Case{{2, 0, 0}, 5}}) {
    ItemData& item = Drop(kAmmo, 5, c.where);
    // Interactive runs on the client and needs the client's own copy of the item, not the host's
    // object.
    eng::GameObject* copy = match.client->Copy<ItemData>(item) ? &match.client->Copy<ItemData>(item)->gameObject() : nullptr;
    ASSERT_NE(copy, nullptr);
    {
      eng::Runtime::Scope scope(match.client->rt);
      mine->Interactive(*copy);
    }
    match.Step(8);
    EXPECT_EQ(mine->inventory->GetItemNum(match.client->Catalogue()->GetItem(kAmmo)), c.expected) << c.where.x;
  }
  // The message is in the host's log, so the distance is judged there and not just on the asking
  // client.
  EXPECT_TRUE(match.host->rt.log().Contains("out of reach"));
}

// Stands in for a storage object's screen on the owner's device.
struct StockProbe : eng::Behaviour, StockHolder {
  VK_COMPONENT(StockProbe)
  int opened = 0;
  void PickUpStock(CharacterSystem&) override { ++opened; }
};

TEST_F(CharacterPickup, OpeningStorageLinksBothInventoriesAndRecordsTheAccess) {
  CharacterInventory* hostBox = match.host->StorageBox();
  CharacterInventory* clientBox = match.client->StorageBox();
  ASSERT_TRUE(hostBox && clientBox);
  // The probe sits only on the client's box, so its count proves that the call arrived on the
  // owner's device.
  auto* probe = clientBox->gameObject().AddComponent<StockProbe>();
  {
    eng::Runtime::Scope scope(match.host->rt);
    hostCopy->PickupStockCallback(eng::Ref<eng::GameObject>(&hostBox->gameObject()));
  }
  match.Step(4);
  // The link has to run both ways on the host: the character's inventory names the box and the box
  // names the character's inventory.
  EXPECT_EQ(hostCopy->inventory->PeerTrade.Get(), hostBox);
  EXPECT_EQ(hostBox->PeerTrade.Get(), hostCopy->inventory.Get());
  EXPECT_EQ(ContainerAccess::Of(match.host->rt).OpenedBy(match.ClientConnection()), hostBox);
  EXPECT_EQ(probe->opened, 1);
  // The client must resolve the link to its own copy of the box, not merely learn that something
  // was opened.
  EXPECT_EQ(mine->inventory->PeerTrade.Get(), clientBox);
}

// A backpack on the ground with one text of contents.
struct BackpackProbe : eng::Behaviour, BackpackContents {
  VK_COMPONENT(BackpackProbe)
  std::string ContentsText() const override { return text; }
  std::string text;
};

TEST_F(CharacterPickup, ABackpacksContentsAreHandedOutOnce) {
  // This scope covers the whole test; the inner client scope ends with its block, so the callbacks
  // below run on the host again.
  eng::Runtime::Scope scope(match.host->rt);
  eng::GameObject* bag = match.host->rt.CreateObject("Backpack");
  auto* contents = bag->AddComponent<BackpackProbe>();
  {
    // The owner's text of some ammunition (it stacks, so a second hand-out would show): made on the
    // client, carried by the bag on the host.
    eng::Runtime::Scope c(match.client->rt);
    CharacterInventory* scratch = match.client->StorageBox();
    scratch->AddItemByItemData(match.client->Catalogue()->GetItem(kAmmo), 7, -1, -1);
    contents->text = scratch->GetItemDataText();
    // The box served only to produce the text, so it is emptied to leave no second stock of
    // ammunition behind.
    scratch->RemoveAllItem();
  }
  ASSERT_FALSE(contents->text.empty());
  hostCopy->PickupItemBackpackCallback(eng::Ref<eng::GameObject>(bag));
  // A second hand-out would stack another 7 and make the count below 14.
  hostCopy->PickupItemBackpackCallback(eng::Ref<eng::GameObject>(bag));
  match.Step(4);
  EXPECT_EQ(mine->inventory->GetItemNum(match.client->Catalogue()->GetItem(kAmmo)), 7);
}

}  // namespace
}  // namespace game
