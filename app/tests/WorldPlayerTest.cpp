// The world "varnoketh" entered alone as the command line does: the player's first-person body walks
// where the keys say, picks up the gear lying in front of it and fires the rifle.
#include <cstdlib>

#include <gtest/gtest.h>

#include "characters/AfterDeadHUD.h"
#include "characters/MouseLock.h"
#include "engine/ui/Button.h"
#include "engine/ui/Gui.h"
#include "engine/ui/MouseRouting.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "items/GUICraft.h"
#include "items/GUICrafting.h"
#include "items/GUIItemData.h"
#include "items/ItemCooker.h"
#include "items/ItemCrafterManager.h"
#include "app/GameStart.h"
#include "app/GameTypes.h"
#include "characters/CharacterFootStep.h"
#include "characters/CharacterSystem.h"
#include "characters/FPSWeaponEquipment.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Terrain.h"
#include "engine/scene/Transform.h"
#include "items/CharacterInventory.h"
#include "economy/GoldWallet.h"
#include "economy/NPCStore.h"
#include "economy/StoreTiles.h"
#include "engine/store/KeyValueStore.h"
#include "items/DoorFrame.h"
#include "engine/net/NetworkIdentity.h"
#include "items/ItemData.h"
#include "items/ItemManager.h"
#include "items/TreasureBox.h"
#include "characters/DamageManager.h"
#include "items/TreesManager.h"
#include "network/DeathMatchMod.h"
#include "network/PlayerSpawner.h"
#include "items/ItemBackpack.h"
#include "items/InventoryScreen.h"
#include "items/ItemSpawner.h"
#include "items/ItensAround.h"
#include "engine/ui/Button.h"
#include "items/ItemStocker.h"
#include "items/MinerioDrop.h"
#include "core/Quarnel.h"
#include "items/PlayerHUDCanvas.h"

namespace {

game::CharacterSystem* LocalBody(eng::Runtime& rt) {
  for (game::CharacterSystem* body : rt.FindObjectsOfType<game::CharacterSystem>()) {
    if (body->IsMine) return body;
  }
  return nullptr;
}

// A headless device with every module of the game, on the game's data (VK_TEST_LOG=1 shows its log).
eng::RuntimeOptions GameOptions() {
  eng::RuntimeOptions options;
  options.dataDir = VK_DATA_DIR;
  options.echoLevel = std::getenv("VK_TEST_LOG") ? eng::LogLevel::Debug : eng::LogLevel::Off;
  return options;
}

// As "varnoketh --scene WORLD" does: from the menu scene straight into a game alone.
::testing::AssertionResult PlayAlone(eng::Runtime& rt, const char* world) {
  app::RegisterGameTypes();
  app::RegisterStartTypes();
  app::AddModules(rt, true);
  std::string error;
  if (!rt.scenes().LoadSceneNow("mainmenu", &error)) return ::testing::AssertionFailure() << error;
  rt.Step(0.02f);
  app::LaunchPlan plan;
  plan.kind = app::LaunchKind::Single;
  plan.world = world;
  if (!app::StartPlannedGame(rt, plan, &error)) return ::testing::AssertionFailure() << error;
  return ::testing::AssertionSuccess();
}

// PlayAlone in the world "varnoketh", then until the player's body is in and has settled.
game::CharacterSystem* EnterAlone(eng::Runtime& rt, int settleFrames = 150) {
  EXPECT_TRUE(PlayAlone(rt, "varnoketh"));
  for (int i = 0; i < 300 && !LocalBody(rt); ++i) rt.Step(0.02f);
  for (int i = 0; i < settleFrames; ++i) rt.Step(0.02f);
  return LocalBody(rt);
}

// Items lie at the houses, boxes and rocks stand about, coins pay, and a dead player leaves its things
// in a backpack that the next pick-up empties.
TEST(WorldPlayer, ItemsLieAboutAndADeadPlayerLeavesABackpack) {
  eng::Runtime rt(GameOptions());
  eng::Runtime::Scope scope(rt);
  game::CharacterSystem* body = EnterAlone(rt);
  ASSERT_NE(body, nullptr);

  const auto spawners = rt.FindObjectsOfType<game::ItemSpawner>();
  EXPECT_GE(spawners.size(), 8u);
  for (game::ItemSpawner* spawner : spawners) {
    ASSERT_EQ(spawner->itemList.size(), 1u) << spawner->gameObject().name;
    const glm::vec3 item = spawner->itemList.front()->transform().position();
    const glm::vec3 here = spawner->transform().position();
    EXPECT_LE(glm::length(glm::vec2(item.x - here.x, item.z - here.z)), 1.5f) << spawner->gameObject().name;
    EXPECT_NEAR(item.y, 0.1f, 0.05f) << "on the ground";
  }
  EXPECT_EQ(rt.FindObjectsOfType<game::TreasureBox>().size(), 4u);
  // The storage boxes (the cooking place opens the same way, empty).
  std::vector<game::ItemStocker*> boxes;
  for (game::ItemStocker* stock : rt.FindObjectsOfType<game::ItemStocker>()) {
    if (!stock->gameObject().GetComponent<game::ItemCooker>()) boxes.push_back(stock);
  }
  ASSERT_EQ(boxes.size(), 2u);
  for (game::ItemStocker* box : boxes) {
    EXPECT_GT(box->inventory->UsedSlots(), 0) << "its starter items";
    EXPECT_TRUE(rt.store().HasKey(box->StockID)) << "kept in the store";
  }
  const auto rocks = rt.FindObjectsOfType<game::MinerioDrop>();
  EXPECT_EQ(rocks.size(), 4u);
  for (game::MinerioDrop* rock : rocks) EXPECT_NE(rock->Stone->activeSelf(), rock->Iron->activeSelf());

  // Standing by the gear in the row ahead: the list of items around shows a row for each.
  body->transform().SetPosition(glm::vec3(0.0f, 0.0f, -8.5f));
  for (int i = 0; i < 10; ++i) rt.Step(0.02f);
  auto* around = body->gameObject().GetComponentInChildren<game::ItensAround>();
  ASSERT_NE(around, nullptr);
  EXPECT_GE(around->_Itens.size(), 4u) << "the gear within reach";
  ASSERT_NE(around->Canvas.Get(), nullptr);
  EXPECT_EQ(around->Canvas->transform().childCount(), static_cast<int>(around->_Itens.size()));
  game::GUIItemOnground* row = around->Canvas->transform().GetChild(0)->gameObject().GetComponent<game::GUIItemOnground>();
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->Nome.Get(), nullptr);
  EXPECT_EQ(row->Nome->text, row->ItemDataInfo->ItemName);
  // Its take button: the item comes into the inventory through the host and leaves the list.
  const std::string taken = row->ItemDataInfo->ItemName;
  const int slots = body->inventory->UsedSlots();
  row->gameObject().GetComponent<eng::ui::Button>()->Press();
  for (int i = 0; i < 10; ++i) rt.Step(0.02f);
  EXPECT_EQ(body->inventory->UsedSlots(), slots + 1) << taken;
  body->transform().SetPosition(glm::vec3(3.0f, 0.0f, -16.0f));
  for (int i = 0; i < 10; ++i) rt.Step(0.02f);
  EXPECT_TRUE(around->_Itens.empty()) << "walked away from them";

  // A storage box opens in the inventory screen's container grid, and walking away closes it.
  eng::GameObject* storage = rt.Find("Storage Box 1");
  ASSERT_NE(storage, nullptr);
  body->transform().SetPosition(storage->transform().position() + glm::vec3(0, 0, -1.5f));
  rt.Step(0.02f);
  body->Interactive(*storage);
  for (int i = 0; i < 5; ++i) rt.Step(0.02f);
  game::InventoryScreen* screen = game::InventoryScreen::Of(rt);
  ASSERT_NE(screen, nullptr);
  ASSERT_NE(screen->InventoryTrade.Get(), nullptr);
  EXPECT_TRUE(screen->InventoryTrade->activeSelf()) << "the box's grid is open";
  EXPECT_EQ(body->inventory->PeerTrade.Get(), storage->GetComponent<game::CharacterInventory>());
  body->transform().SetPosition(storage->transform().position() + glm::vec3(0, 0, -6.0f));
  for (int i = 0; i < 5; ++i) rt.Step(0.02f);
  EXPECT_FALSE(screen->InventoryTrade->activeSelf()) << "closed when the player walked away";
  EXPECT_EQ(body->inventory->PeerTrade.Get(), nullptr);
  screen->CloseInventory();
  rt.Step(0.02f);

  // A coin is the host's, and walking into it pays this device.
  const int gold = game::ReadGold(rt.store());
  eng::GameObject* coin = rt.FindGameObjectsWithTag("Coin").front();
  body->transform().SetPosition(coin->transform().position() - glm::vec3(0, 0.8f, 0));
  for (int i = 0; i < 10; ++i) rt.Step(0.02f);
  EXPECT_GT(game::ReadGold(rt.store()), gold) << "the coin paid";

  // Death: the things it carried drop in a backpack where it fell.
  body->transform().SetPosition(glm::vec3(3.0f, 0.0f, -12.0f));
  rt.Step(0.02f);
  const std::string carried = body->inventory->GetItemDataText();
  ASSERT_GT(body->inventory->UsedSlots(), 0) << "the starter items";
  body->ApplyDamage(255, {0, 0, 1}, -1, 0);
  for (int i = 0; i < 5; ++i) rt.Step(0.02f);
  game::ItemBackpack* bag = rt.FindObjectOfType<game::ItemBackpack>();
  ASSERT_NE(bag, nullptr);
  EXPECT_EQ(bag->SyncItemdata, carried);
  EXPECT_EQ(body->inventory->UsedSlots(), 0) << "what it carried is in the bag, not on the body as well";
  EXPECT_LT(glm::length(bag->transform().position() - glm::vec3(3.0f, 0.0f, -12.0f)), 0.5f);
  EXPECT_EQ(rt.log().Count("error"), 0u);
}

// What is worn shows where it is worn: the helmet on the head, the armour on the chest, the boots
// on the feet.
TEST(WorldPlayer, WornGearSitsWhereItBelongs) {
  eng::Runtime rt(GameOptions());
  eng::Runtime::Scope scope(rt);
  game::CharacterSystem* body = EnterAlone(rt);
  ASSERT_NE(body, nullptr);
  const struct {
    const char* item;
    const char* point;
  } worn[] = {{"Helmet", "Model/Head"}, {"Armour", "Model/Chest"}, {"Boots", "Model/Feet"}};
  for (const auto& w : worn) {
    SCOPED_TRACE(w.item);
    game::ItemData* item = nullptr;
    for (game::ItemData* i : rt.FindObjectsOfType<game::ItemData>()) {
      if (i->ItemName == w.item) item = i;
    }
    ASSERT_NE(item, nullptr) << "lies in the row ahead";
    body->inventory->AddItemByItemData(item, 1, -1, -1);
    for (int i = 0; i < 5; ++i) rt.Step(0.02f);
    eng::Transform* point = body->transform().Find(w.point);
    ASSERT_NE(point, nullptr);
    EXPECT_GT(point->childCount(), 0) << "the worn copy hangs on " << w.point;
  }
}

TEST(WorldPlayer, StartsAloneAndThePlayerWalksPicksUpAndFires) {
  eng::Runtime rt(GameOptions());
  eng::Runtime::Scope scope(rt);
  ASSERT_TRUE(PlayAlone(rt, "varnoketh"));
  for (int i = 0; i < 300 && !LocalBody(rt); ++i) rt.Step(0.02f);
  for (int i = 0; i < 150; ++i) rt.Step(0.02f);  // the body settles and its record is applied

  game::CharacterSystem* body = LocalBody(rt);
  ASSERT_NE(body, nullptr) << "the world made the player's body";
  // Well behind the gear, so the walk does not cross it, and clear of the world's eye.
  body->transform().SetPosition(glm::vec3(3.0f, body->transform().position().y, -12.0f));
  rt.Step(0.02f);
  const glm::vec3 start = body->transform().position();
  auto* input = rt.GetModule<eng::Input>();
  input->KeyDown(eng::Key::W);
  for (int i = 0; i < 50; ++i) rt.Step(0.02f);
  input->KeyUp(eng::Key::W);
  for (int i = 0; i < 10; ++i) rt.Step(0.02f);
  const glm::vec3 end = body->transform().position();
  EXPECT_GT(end.z - start.z, 1.0f) << "a second of walking forward";
  EXPECT_NEAR(end.x, start.x, 0.1f);
  EXPECT_NEAR(end.y, start.y, 0.1f) << "it keeps to the flat ground";
  EXPECT_GT(body->gameObject().GetComponent<game::CharacterFootStep>()->StepsPlayed, 0) << "steps are heard";

  // Backing through the spot where the world's look-around eye stands: nothing unseen blocks it.
  const eng::GameObject* eye = rt.Find("Main Camera");
  ASSERT_NE(eye, nullptr);
  const glm::vec3 eyeAt = eye->transform().position();
  body->transform().SetPosition(glm::vec3(eyeAt.x, body->transform().position().y, eyeAt.z + 1.0f));
  rt.Step(0.02f);
  input->KeyDown(eng::Key::S);
  for (int i = 0; i < 150; ++i) rt.Step(0.02f);
  input->KeyUp(eng::Key::S);
  rt.Step(0.02f);
  EXPECT_LT(body->transform().position().z, eyeAt.z - 1.0f) << "walked through where the eye stands";
  EXPECT_NEAR(body->transform().position().x, eyeAt.x, 0.2f);

  // The gear lies in a row just ahead; the rifle comes into the hands when it is taken.
  game::ItemData* rifle = nullptr;
  for (game::ItemData* item : rt.FindObjectsOfType<game::ItemData>()) {
    // The one in the row ahead (the houses' spawners leave rifles about too).
    if (item->ItemName == "Rifle" && (!rifle || glm::length(item->transform().position() - start) <
                                                    glm::length(rifle->transform().position() - start))) {
      rifle = item;
    }
  }
  ASSERT_NE(rifle, nullptr);
  EXPECT_LT(glm::length(rifle->transform().position() - start), 8.0f) << "near where the player starts";
  // Walk up to it, look down at it and press F.
  const glm::vec3 at = rifle->transform().position();
  body->transform().SetPosition(glm::vec3(at.x, body->transform().position().y, at.z - 1.2f));
  input->KeyDown(eng::Key::Mouse0);  // a click takes the pointer for looking
  rt.Step(0.02f);
  input->KeyUp(eng::Key::Mouse0);
  rt.Step(0.02f);
  input->MouseMotion(0, 165);  // pointer travel down: look some 50 degrees down, at the rifle
  for (int i = 0; i < 30; ++i) rt.Step(0.02f);
  input->KeyDown(eng::Key::F);
  rt.Step(0.02f);
  input->KeyUp(eng::Key::F);
  for (int i = 0; i < 80; ++i) rt.Step(0.02f);
  auto* gun = body->inventory->FPSEquipment ? body->inventory->FPSEquipment->gameObject().GetComponent<game::FPSWeaponEquipment>() : nullptr;
  ASSERT_NE(gun, nullptr);
  const int before = gun->Ammo;
  input->KeyDown(eng::Key::Mouse0);
  for (int i = 0; i < 10; ++i) rt.Step(0.02f);
  input->KeyUp(eng::Key::Mouse0);
  rt.Step(0.02f);
  EXPECT_LT(gun->Ammo, before);

  // The town's zombies find the player standing still and their strikes reach its body.
  const int full = body->HP.Get();
  for (int i = 0; i < 3000 && body->HP.Get() == full; ++i) rt.Step(0.02f);
  EXPECT_LT(body->HP.Get(), full) << "a minute of standing still among the hunting zombies";
  EXPECT_EQ(rt.log().Count("error"), 0u);
}

// Standing at the gear row with the rifle in the hands, the list of items around fills the right of
// the screen. A click of the mouse, routed as the window routes it, fires the rifle wherever the hidden
// pointer of a locked mouse happens to lie, even on a row of that list; the row takes no click then.
// Once the pointer is free (the inventory open), a click on a row takes its item.
TEST(WorldPlayer, AClickAtTheGearRowFiresTheHeldRifle) {
  eng::Runtime rt(GameOptions());
  eng::Runtime::Scope scope(rt);
  game::CharacterSystem* body = EnterAlone(rt, 100);
  ASSERT_NE(body, nullptr);
  auto* input = rt.GetModule<eng::Input>();
  auto* gui = rt.GetModule<eng::ui::Gui>();
  auto click = [&](glm::vec2 at) {
    eng::ui::RouteMouseButton(input, gui, at, 0, true, false);
    rt.Step(0.02f);
    eng::ui::RouteMouseButton(input, gui, at, 0, false, false);
    for (int i = 0; i < 10; ++i) rt.Step(0.02f);
  };
  const glm::vec2 centre(gui->ScreenWidth() / 2.0f, gui->ScreenHeight() / 2.0f);
  click(centre);  // takes the pointer for looking
  ASSERT_TRUE(game::MouseLock::MouseLocked(rt));
  // The rifle of the row, in the hands.
  game::ItemData* rifle = nullptr;
  for (game::ItemData* item : rt.FindObjectsOfType<game::ItemData>()) {
    if (item->ItemName == "Rifle" && std::abs(item->transform().position().z + 7.3f) < 0.2f) rifle = item;
  }
  ASSERT_NE(rifle, nullptr);
  body->inventory->AddItemByItemData(rifle, 1, -1, -1);
  rt.Destroy(&rifle->gameObject());
  body->transform().SetPosition(glm::vec3(0.0f, body->transform().position().y, -7.9f));
  for (int i = 0; i < 20; ++i) rt.Step(0.02f);
  auto* gun = body->inventory->FPSEquipment ? body->inventory->FPSEquipment->gameObject().GetComponent<game::FPSWeaponEquipment>() : nullptr;
  ASSERT_NE(gun, nullptr) << "the rifle is in the hands";
  auto* around = body->gameObject().GetComponentInChildren<game::ItensAround>();
  ASSERT_NE(around, nullptr);
  ASSERT_GT(around->Canvas->transform().childCount(), 0) << "the gear within reach is listed";
  eng::GameObject& row = around->Canvas->transform().GetChild(0)->gameObject();
  const std::string listed = row.GetComponent<game::GUIItemOnground>()->ItemDataInfo->ItemName;
  const glm::vec2 onRow = row.GetComponent<eng::ui::RectTransform>()->ScreenRect().center();
  const int slots = body->inventory->UsedSlots();

  const int before = gun->Ammo;
  click(onRow);
  EXPECT_EQ(body->inventory->FPSEquipment.Get(), gun) << "the rifle stays in the hands";
  EXPECT_LT(gun->Ammo, before) << "the click fired it";
  EXPECT_EQ(body->inventory->UsedSlots(), slots) << "and took nothing from the list (" << listed << ")";

  input->KeyDown(eng::Key::E);
  rt.Step(0.02f);
  input->KeyUp(eng::Key::E);
  rt.Step(0.02f);
  ASSERT_FALSE(game::MouseLock::MouseLocked(rt)) << "the inventory frees the pointer";
  const int ammo = gun->Ammo;
  // A row of something that does not go into the hands (a gun taken would put the rifle away).
  eng::GameObject* pack = nullptr;
  for (eng::Transform* t : around->Canvas->transform().children()) {
    auto* r = t->gameObject().GetComponent<game::GUIItemOnground>();
    if (!pack && r && r->ItemDataInfo && (r->ItemDataInfo->ItemName == "Ammo" || r->ItemDataInfo->ItemName == "Shells")) {
      pack = &t->gameObject();
    }
  }
  ASSERT_NE(pack, nullptr) << "ammunition lies in the row";
  const eng::Ref<game::FPSWeaponEquipment> held(gun);
  click(pack->GetComponent<eng::ui::RectTransform>()->ScreenRect().center());
  EXPECT_EQ(body->inventory->UsedSlots(), slots + 1) << "a free pointer's click on a row takes its item";
  ASSERT_NE(held.Get(), nullptr) << "the rifle is still in the hands";
  EXPECT_EQ(held->Ammo, ammo) << "and fires nothing";
}

// The info line of the display says what the crosshair rests on, over that thing, and goes once the
// player looks away.
TEST(WorldPlayer, TheInfoLineSaysWhatTheCrosshairRestsOn) {
  eng::Runtime rt(GameOptions());
  eng::Runtime::Scope scope(rt);
  game::CharacterSystem* body = EnterAlone(rt, 100);
  ASSERT_NE(body, nullptr);
  game::PlayerHUDCanvas* hud = game::Quarnel(rt).Hud.Get();
  ASSERT_NE(hud, nullptr) << "the world's display has its info line";
  ASSERT_NE(hud->Info.Get(), nullptr);
  eng::GameObject* line = hud->InfoPanel.Get();
  ASSERT_NE(line, nullptr);
  struct Case {
    const char* thing;
    const char* text;
    float distance;
  } cases[] = {
      {"Car 2", "Get in\nCar", 2.6f},
      {"Workbench", "Workbench: F to craft", 1.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.thing);
    eng::GameObject* thing = rt.Find(c.thing);
    ASSERT_NE(thing, nullptr);
    const glm::vec3 at = thing->transform().position();
    // Facing it along +z (the way the body looks from the start).
    body->transform().SetPosition(glm::vec3(at.x, body->transform().position().y, at.z - c.distance));
    for (int i = 0; i < 10; ++i) rt.Step(0.02f);
    EXPECT_TRUE(line->activeInHierarchy()) << "the line shows";
    EXPECT_EQ(hud->Info->text, c.text);
    // Placed over the thing: its screen point, from the middle of the canvas.
    EXPECT_EQ(line->GetComponent<eng::ui::RectTransform>()->anchoredPosition, hud->GetWorldSpaceUIposition(at));
    // Looking up at the sky: the line goes within a few frames.
    auto* input = rt.GetModule<eng::Input>();
    input->MouseMotion(0, -250);
    for (int i = 0; i < 20; ++i) rt.Step(0.02f);
    EXPECT_FALSE(line->activeInHierarchy()) << "looking away";
    input->MouseMotion(0, 250);
    for (int i = 0; i < 20; ++i) rt.Step(0.02f);
  }
}

// The watchtower's ladder: pushing forward at its foot climbs to the platform and steps onto it.
TEST(WorldPlayer, TheWatchtowersLadderLeadsUpToItsPlatform) {
  eng::Runtime rt(GameOptions());
  eng::Runtime::Scope scope(rt);
  game::CharacterSystem* body = EnterAlone(rt, 100);
  ASSERT_NE(body, nullptr);
  const eng::GameObject* tower = rt.Find("Watchtower");
  ASSERT_NE(tower, nullptr);
  const glm::vec3 foot = tower->transform().position();
  // The body faces +z when it comes into the world: the ladder is straight ahead.
  body->transform().SetPosition(foot + glm::vec3(0, 0.1f, -2.4f));
  for (int i = 0; i < 20; ++i) rt.Step(0.02f);
  auto* input = rt.GetModule<eng::Input>();
  input->KeyDown(eng::Key::W);
  for (int i = 0; i < 450; ++i) rt.Step(0.02f);  // a ladder climbs a metre a second
  input->KeyUp(eng::Key::W);
  for (int i = 0; i < 30; ++i) rt.Step(0.02f);
  const glm::vec3 at = body->transform().position() - foot;
  EXPECT_GT(at.y, 6.0f) << "up on the platform";
  EXPECT_GT(at.z, -1.4f) << "stepped off the ladder onto the boards";
  EXPECT_LT(std::max(std::abs(at.x), std::abs(at.z)), 1.6f) << "inside the railing";
}

// Talking (O) to the shopkeeper's item counter opens its store; food bought with gold goes into the
// inventory; the car counter sells the car once, and its spawn button brings it out.
TEST(WorldPlayer, TheShopkeeperSellsFoodAndACar) {
  eng::Runtime rt(GameOptions());
  eng::Runtime::Scope scope(rt);
  game::CharacterSystem* body = EnterAlone(rt, 150);
  ASSERT_NE(body, nullptr);
  auto* input = rt.GetModule<eng::Input>();
  auto talkTo = [&](const char* counter) {
    eng::GameObject* store = rt.Find(counter);
    EXPECT_NE(store, nullptr) << counter;
    if (!store) return (game::NPCStore*)nullptr;
    const glm::vec3 at = store->transform().position();
    // Stand 2.5 m before the counter along the way the body looks.
    glm::vec3 forward = body->transform().rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
    forward = glm::normalize(glm::vec3(forward.x, 0.0f, forward.z));
    const glm::vec3 stand = at - forward * 2.5f;
    body->transform().SetPosition(glm::vec3(stand.x, body->transform().position().y, stand.z));
    for (int i = 0; i < 5; ++i) rt.Step(0.02f);
    input->KeyDown(eng::Key::O);
    rt.Step(0.02f);
    input->KeyUp(eng::Key::O);
    for (int i = 0; i < 5; ++i) rt.Step(0.02f);
    return store->GetComponent<game::NPCStore>();
  };
  auto tiles = [&](game::NPCStore* store, auto* kind) {
    std::vector<std::remove_pointer_t<decltype(kind)>*> found;
    for (eng::Transform* t : store->Canvas->transform().children()) {
      if (rt.IsScheduledForDestruction(&t->gameObject())) continue;
      if (auto* tile = t->gameObject().GetComponent<std::remove_pointer_t<decltype(kind)>>()) found.push_back(tile);
    }
    return found;
  };

  game::NPCStore* items = talkTo("Item Store");
  ASSERT_NE(items, nullptr);
  ASSERT_TRUE(items->UiNpcStore->activeInHierarchy()) << "the talk key opened the store";
  auto itemTiles = tiles(items, (game::GUIItemStore*)nullptr);
  ASSERT_EQ(itemTiles.size(), items->ItensList.size());
  game::GUIItemStore* food = itemTiles.front();
  ASSERT_EQ(food->NameText->text, "Canned Food");
  rt.store().SetInt(game::kGoldKey, 400);
  const int had = body->inventory->GetItemNum(food->ItemData.Get());
  food->BtnPrice();
  food->Buy();
  for (int i = 0; i < 5; ++i) rt.Step(0.02f);
  EXPECT_EQ(body->inventory->GetItemNum(food->ItemData.Get()), had + food->Amount);
  EXPECT_EQ(game::ReadGold(rt.store()), 400 - food->GoldValue);
  items->CloseStore();

  game::NPCStore* cars = talkTo("Car Store");
  ASSERT_NE(cars, nullptr);
  auto carTiles = tiles(cars, (game::GuiCarStore*)nullptr);
  ASSERT_EQ(carTiles.size(), 1u);
  game::GuiCarStore* car = carTiles.front();
  const int gold = game::ReadGold(rt.store());
  ASSERT_GE(gold, car->GoldValue);
  car->Buy();
  for (int i = 0; i < 5; ++i) rt.Step(0.02f);
  EXPECT_EQ(game::ReadGold(rt.store()), gold - car->GoldValue);
  EXPECT_TRUE(car->BtnSpawn->activeSelf() && car->BtnRepair->activeSelf());
  car->Buy();
  for (int i = 0; i < 5; ++i) rt.Step(0.02f);
  EXPECT_EQ(game::ReadGold(rt.store()), gold - car->GoldValue) << "bought once only";
  car->Spawn();
  for (int i = 0; i < 5; ++i) rt.Step(0.02f);
  eng::GameObject* spot = cars->CarsList[0].Position.Get();
  ASSERT_NE(spot, nullptr);
  eng::GameObject* bought = cars->CarObject(0, false);
  ASSERT_NE(bought, nullptr) << "the car template came out at its spot";
  EXPECT_LT(glm::length(bought->transform().position() - spot->transform().position()), 0.5f);
}

// The death-match arena of the world list: no body until a team is picked; team 2 comes in at the
// point numbered 1.
TEST(WorldPlayer, TheDeathMatchArenaWaitsForATeamAndPlacesTheBodyAtItsPoint) {
  eng::Runtime rt(GameOptions());
  eng::Runtime::Scope scope(rt);
  ASSERT_TRUE(PlayAlone(rt, "deathmatch"));
  game::DeathMatchMod* mode = nullptr;
  for (int i = 0; i < 300 && !mode; ++i) {
    rt.Step(0.02f);
    mode = rt.FindObjectOfType<game::DeathMatchMod>();
  }
  ASSERT_NE(mode, nullptr);
  for (int i = 0; i < 150; ++i) rt.Step(0.02f);
  EXPECT_EQ(LocalBody(rt), nullptr) << "no body before a team is chosen";
  ASSERT_TRUE(mode->ChoiceOpen());
  ASSERT_TRUE(mode->ChooseTeam(1));
  for (int i = 0; i < 100 && !LocalBody(rt); ++i) rt.Step(0.02f);
  game::CharacterSystem* body = LocalBody(rt);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->Team.Get(), 2);
  glm::vec3 point(0.0f);
  for (game::PlayerSpawner* spawn : rt.FindObjectsOfType<game::PlayerSpawner>())
    if (spawn->Index == 1) point = spawn->transform().position();
  EXPECT_LT(glm::length(glm::vec2(body->transform().position().x - point.x, body->transform().position().z - point.z)), 0.5f);
  for (int i = 0; i < 10; ++i) rt.Step(0.02f);
  EXPECT_FALSE(mode->ChoiceOpen()) << "the buttons go with a living body";
}

// The status strip shows the body's health, food and water; a death opens the death screen, which
// counts down, and the player comes back at a spawn point with the screen gone.
TEST(WorldPlayer, TheStripShowsTheBodyAndADeadPlayerSeesTheCountdownAndComesBack) {
  eng::Runtime rt(GameOptions());
  eng::Runtime::Scope scope(rt);
  game::CharacterSystem* body = EnterAlone(rt);
  ASSERT_NE(body, nullptr);
  auto* gui = rt.GetModule<eng::ui::Gui>();
  const std::string health = std::to_string(body->HP.Get()) + " %";
  EXPECT_NE(gui->FindControl(health), nullptr) << "the health row reads " << health;

  auto* deathScreen = rt.FindObjectOfType<game::AfterDeadHUD>(true);
  ASSERT_NE(deathScreen, nullptr);
  eng::GameObject* screen = &deathScreen->gameObject();
  EXPECT_FALSE(screen->activeInHierarchy());
  body->ApplyDamage(255, {0, 0, 1}, -1, 0);
  for (int i = 0; i < 5; ++i) rt.Step(0.02f);
  ASSERT_FALSE(body->IsAlive);
  EXPECT_TRUE(screen->activeInHierarchy()) << "the death screen opens";
  EXPECT_FALSE(game::MouseLock::MouseLocked(rt)) << "with the pointer free for its buttons";
  for (int i = 0; i < 100; ++i) rt.Step(0.02f);
  ASSERT_NE(deathScreen->SpawnText.Get(), nullptr);
  EXPECT_EQ(deathScreen->SpawnText->text, "respawn in 7 second");
  ASSERT_NE(deathScreen->SpawnButton.Get(), nullptr);
  EXPECT_FALSE(deathScreen->SpawnButton->activeSelf()) << "the countdown, no button";
  for (int i = 0; i < 450 && !body->IsAlive; ++i) rt.Step(0.02f);
  EXPECT_TRUE(body->IsAlive) << "back after the countdown";
  EXPECT_EQ(body->HP.Get(), body->HPmax);
  rt.Step(0.02f);
  EXPECT_FALSE(screen->activeInHierarchy()) << "and the screen is gone";
  rt.Step(0.02f);
  EXPECT_TRUE(game::MouseLock::MouseLocked(rt)) << "the pointer is the player's again";
  EXPECT_EQ(rt.log().Count("error"), 0u);
}

// At the workbench the interact key opens the crafting screen: every recipe of the world is listed,
// pressing one expands it with its ingredients, and its craft button makes it.
TEST(WorldPlayer, TheWorkbenchOpensTheCraftingScreenAndARecipeIsMade) {
  eng::Runtime rt(GameOptions());
  eng::Runtime::Scope scope(rt);
  game::CharacterSystem* body = EnterAlone(rt);
  ASSERT_NE(body, nullptr);
  eng::GameObject* bench = rt.Find("Workbench");
  ASSERT_NE(bench, nullptr);
  const glm::vec3 at = bench->transform().position();
  body->transform().SetPosition(glm::vec3(at.x, body->transform().position().y, at.z - 1.5f));
  for (int i = 0; i < 5; ++i) rt.Step(0.02f);
  auto* input = rt.GetModule<eng::Input>();
  input->KeyDown(eng::Key::F);
  rt.Step(0.02f);
  input->KeyUp(eng::Key::F);
  for (int i = 0; i < 5; ++i) rt.Step(0.02f);
  eng::GameObject* panel = rt.Find("HUD/Craft");
  ASSERT_TRUE(panel->activeInHierarchy()) << "F at the workbench opens the crafting screen";

  auto* crafting = rt.FindObjectOfType<game::ItemCrafterManager>();
  ASSERT_NE(crafting, nullptr);
  eng::GameObject* list = rt.Find("HUD/Craft/List");
  auto rows = [&] {
    std::vector<game::GUICraft*> found;
    for (eng::Transform* child : list->transform().children()) {
      if (!child->gameObject().activeSelf()) continue;  // going at the end of the frame
      if (auto* row = child->gameObject().GetComponent<game::GUICraft>()) found.push_back(row);
    }
    return found;
  };
  ASSERT_EQ(rows().size(), crafting->ItemCraftList.size());
  // The medkit: food and water.
  size_t medkit = 0;
  for (size_t i = 0; i < rows().size(); ++i) {
    if (rows()[i]->Name && rows()[i]->Name->text == "Medkit") medkit = i;
  }
  ASSERT_EQ(rows()[medkit]->Name->text, "Medkit") << "the rows name their results";
  EXPECT_TRUE(rows()[medkit]->gameObject().GetComponent<eng::ui::Button>()->Press());
  rt.Step(0.02f);
  game::GUICrafting* expanded = nullptr;
  for (game::GUICraft* row : rows()) {
    if (auto* open = dynamic_cast<game::GUICrafting*>(row)) expanded = open;
  }
  ASSERT_NE(expanded, nullptr) << "pressing a recipe expands it";
  EXPECT_EQ(expanded->Index, static_cast<int>(medkit));
  EXPECT_EQ(rows().size(), crafting->ItemCraftList.size());
  EXPECT_FALSE(expanded->CraftButton->activeSelf()) << "nothing to make it from yet";

  game::ItemData* food = nullptr;
  game::ItemData* water = nullptr;
  game::ItemData* kit = nullptr;
  for (game::ItemData* item : rt.FindObjectsOfType<game::ItemData>(true)) {
    if (item->ItemName == "Canned Food") food = item;
    if (item->ItemName == "Water") water = item;
    if (item->ItemName == "Medkit") kit = item;
  }
  ASSERT_TRUE(food && water && kit);
  const int kits = body->inventory->GetItemNum(kit);
  body->inventory->AddItemByItemData(food, 1, -1, -1);
  body->inventory->AddItemByItemData(water, 1, -1, -1);
  rt.Step(0.02f);
  ASSERT_TRUE(expanded->CraftButton->activeSelf());
  std::vector<std::string> needs;
  for (eng::Transform* child : list->transform().children()) {
    auto* need = child->gameObject().GetComponent<game::GUIItemDataNeed>();
    if (need && child->gameObject().activeSelf()) needs.push_back(need->Name->text + ": " + need->Num->text);
  }
  EXPECT_EQ(needs, (std::vector<std::string>{"Canned Food: X 1 Ready", "Water: X 1 Ready"}));
  EXPECT_TRUE(expanded->CraftButton->GetComponent<eng::ui::Button>()->Press());
  rt.Step(0.02f);
  EXPECT_TRUE(crafting->crafting) << "the craft runs";
  for (int i = 0; i < 300; ++i) rt.Step(0.02f);
  EXPECT_FALSE(crafting->crafting);
  EXPECT_EQ(body->inventory->GetItemNum(kit), kits + 1) << "the medkit is made";

  // Walking away closes the screen.
  body->transform().SetPosition(glm::vec3(at.x, body->transform().position().y, at.z - 8.0f));
  for (int i = 0; i < 5; ++i) rt.Step(0.02f);
  EXPECT_FALSE(panel->activeInHierarchy());

  // The cooking place by the start cooks what lies in it by itself: food and water make a stew.
  eng::GameObject* fire = rt.Find("Cooking Place");
  ASSERT_NE(fire, nullptr);
  auto* pot = fire->GetComponent<game::CharacterInventory>();
  ASSERT_NE(pot, nullptr);
  pot->AddItemByItemData(food, 1, -1, -1);
  pot->AddItemByItemData(water, 1, -1, -1);
  for (int i = 0; i < 150; ++i) rt.Step(0.02f);
  EXPECT_EQ(pot->GetItemNum(food), 2) << "one food and one water cook into two food";
  EXPECT_EQ(pot->GetItemNum(water), 0);
  EXPECT_EQ(rt.log().Count("error"), 0u);
}

TEST(WorldPlayer, TheGateOpensAndTheAxeFellsATreeOfTheForestForWood) {
  eng::Runtime rt(GameOptions());
  eng::Runtime::Scope scope(rt);
  game::CharacterSystem* body = EnterAlone(rt, 100);
  ASSERT_NE(body, nullptr);
  // The gate by the start: the interaction in front of its door opens it for everyone, and closes it.
  eng::GameObject* gate = rt.Find("Gate");
  ASSERT_NE(gate, nullptr);
  auto* door = gate->GetComponent<game::DoorFrame>();
  ASSERT_NE(door, nullptr);
  const glm::vec3 leaf = rt.Find("Gate/Hinge/Leaf")->transform().position();
  body->transform().SetPosition(glm::vec3(leaf.x, body->transform().position().y, leaf.z - 1.5f));
  rt.Step(0.02f);
  const glm::vec3 eye = body->transform().position() + glm::vec3(0, 1.5f, 0);
  body->Interactive(eye, glm::normalize(leaf - eye));
  for (int i = 0; i < 5; ++i) rt.Step(0.02f);
  EXPECT_TRUE(door->IsOpen.Get()) << "the gate opens";
  EXPECT_GT(std::abs(glm::angle(rt.Find("Gate/Hinge")->transform().localRotation())), 1.0f) << "its door has swung";
  for (int i = 0; i < 30; ++i) rt.Step(0.02f);
  // The open door stands elsewhere: the player turns to it.
  const glm::vec3 swung = rt.Find("Gate/Hinge/Leaf")->transform().position();
  body->Interactive(eye, glm::normalize(swung - eye));
  for (int i = 0; i < 5; ++i) rt.Step(0.02f);
  EXPECT_FALSE(door->IsOpen.Get()) << "and closes again";

  auto* terrain = rt.FindObjectOfType<eng::Terrain>();
  ASSERT_NE(terrain, nullptr) << "the world's forest";
  const size_t trees = terrain->treeInstances().size();
  ASSERT_GT(trees, 10u);
  auto wood = [&] {
    int n = 0;
    for (game::ItemData* item : rt.FindObjectsOfType<game::ItemData>()) n += item->ItemName == "Wood" ? 1 : 0;
    return n;
  };
  const int woodBefore = wood();

  // The axe in the hands, a step in front of the first tree, facing it.
  for (game::ItemData* item : rt.FindObjectsOfType<game::ItemData>()) {
    if (item->ItemName == "Axe") {
      body->inventory->AddItemByItemData(item, 1, -1, -1);
      break;
    }
  }
  const glm::vec3 tree = terrain->TreeWorldPosition(terrain->treeInstances().front());
  body->transform().SetPosition(glm::vec3(tree.x, body->transform().position().y, tree.z - 1.1f));
  body->transform().SetRotation(glm::quat(1, 0, 0, 0));
  for (int i = 0; i < 60; ++i) rt.Step(0.02f);
  ASSERT_NE(body->inventory->FPSEquipment.Get(), nullptr);
  auto* input = rt.GetModule<eng::Input>();
  input->KeyDown(eng::Key::Mouse0);  // takes the pointer for looking
  rt.Step(0.02f);
  input->KeyUp(eng::Key::Mouse0);
  rt.Step(0.02f);
  // Blows of 30 on 200 hit points: the first marks the tree, seven more fell it.
  for (int blow = 0; blow < 12 && terrain->treeInstances().size() == trees; ++blow) {
    body->transform().SetPosition(glm::vec3(tree.x, body->transform().position().y, tree.z - 1.1f));
    input->KeyDown(eng::Key::Mouse0);
    rt.Step(0.02f);
    input->KeyUp(eng::Key::Mouse0);
    for (int i = 0; i < 35; ++i) rt.Step(0.02f);
  }
  EXPECT_EQ(terrain->treeInstances().size(), trees - 1) << "the tree is felled";
  for (int i = 0; i < 10; ++i) rt.Step(0.02f);
  EXPECT_GT(wood(), woodBefore) << "and its wood lies around";
  EXPECT_EQ(rt.FindObjectOfType<game::TreesManager>()->RemovedIndexList, (std::vector<int>{0}));
}

// A house's door starts closed: F in front of it opens it for everyone, the interaction at the swung
// door closes it, F opens it again and the player walks in.
TEST(WorldPlayer, AHouseDoorOpensWithFAndThePlayerWalksIn) {
  eng::Runtime rt(GameOptions());
  eng::Runtime::Scope scope(rt);
  game::CharacterSystem* body = EnterAlone(rt, 100);
  ASSERT_NE(body, nullptr);
  eng::GameObject* house = rt.Find("House 5");
  ASSERT_NE(house, nullptr);
  auto* door = house->GetComponent<game::DoorFrame>();
  ASSERT_NE(door, nullptr);
  EXPECT_TRUE(house->GetComponent<eng::net::NetworkIdentity>()->spawned()) << "the door is the same on every machine";
  eng::GameObject* leaf = rt.Find("House 5/Door Hinge/Door");
  ASSERT_NE(leaf, nullptr);
  EXPECT_FALSE(door->IsOpen.Get()) << "closed at the start";
  auto* input = rt.GetModule<eng::Input>();
  auto press = [&](eng::Key key, int frames) {
    input->KeyDown(key);
    for (int i = 0; i < frames; ++i) rt.Step(0.02f);
    input->KeyUp(key);
    for (int i = 0; i < 30; ++i) rt.Step(0.02f);  // past the door's cooldown
  };
  const glm::vec3 closed = leaf->transform().position();
  body->transform().SetPosition(glm::vec3(closed.x, body->transform().position().y, closed.z - 1.5f));
  for (int i = 0; i < 5; ++i) rt.Step(0.02f);
  press(eng::Key::F, 1);
  ASSERT_TRUE(door->IsOpen.Get()) << "F opened it";
  const glm::vec3 swung = leaf->transform().position();
  EXPECT_GT(swung.z - closed.z, 0.5f) << "it swung into the house";
  const glm::vec3 eye = body->transform().position() + glm::vec3(0, 1.5f, 0);
  body->Interactive(eye, glm::normalize(swung - eye));
  for (int i = 0; i < 30; ++i) rt.Step(0.02f);
  EXPECT_FALSE(door->IsOpen.Get()) << "closed again";
  EXPECT_LT(glm::length(leaf->transform().position() - closed), 0.01f);
  press(eng::Key::F, 1);
  ASSERT_TRUE(door->IsOpen.Get());
  press(eng::Key::W, 150);
  const glm::vec3 inside = body->transform().position() - house->transform().position();
  EXPECT_GT(inside.z, 0.0f) << "walked in through the open door";
  EXPECT_LT(inside.z, 3.9f) << "and no further than the back wall";
}

// Raw meat turns up at the edge of the woods; the cooking place roasts it.
TEST(WorldPlayer, RawMeatFromTheWoodsIsRoastedOnTheCookingPlace) {
  eng::Runtime rt(GameOptions());
  eng::Runtime::Scope scope(rt);
  ASSERT_NE(EnterAlone(rt), nullptr);
  eng::GameObject* spot = rt.Find("Item Spawner Meat");
  ASSERT_NE(spot, nullptr);
  int pieces = 0;
  for (game::ItemData* item : rt.FindObjectsOfType<game::ItemData>()) {
    if (item->ItemName == "Raw Meat" && glm::length(item->transform().position() - spot->transform().position()) < 3.0f) ++pieces;
  }
  EXPECT_GE(pieces, 1) << "raw meat lies at its spot";

  auto* manager = rt.FindObjectOfType<game::ItemManager>();
  ASSERT_NE(manager, nullptr);
  game::ItemData* raw = nullptr;
  game::ItemData* cooked = nullptr;
  for (int i = 0; i < manager->Count(); ++i) {
    game::ItemData* entry = manager->GetItem(i);
    if (entry && entry->ItemName == "Raw Meat") raw = entry;
    if (entry && entry->ItemName == "Cooked Meat") cooked = entry;
  }
  ASSERT_TRUE(raw && cooked) << "both are in the catalogue";
  auto* pot = rt.Find("Cooking Place")->GetComponent<game::CharacterInventory>();
  ASSERT_NE(pot, nullptr);
  pot->AddItemByItemData(raw, 2, -1, -1);
  for (int i = 0; i < 1000 && pot->GetItemNum(cooked) < 2; ++i) rt.Step(0.02f);
  EXPECT_EQ(pot->GetItemNum(cooked), 2) << "each piece roasted";
  EXPECT_EQ(pot->GetItemNum(raw), 0);
}

}  // namespace
